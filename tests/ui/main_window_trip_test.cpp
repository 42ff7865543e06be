// Trips in the real dialog: a card of three one-colour clips (and a rear
// channel) played end to end through the real engine, seen on screen in
// order, with the title following the clips, the trace going on across the
// joins, the trip's whole track on the page, the clip keys and the channel
// switch; and a folder with no video.
#include "main_window_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <fstream>
#include "tests/support/scratch_folder.h"

namespace
{
const std::string kCard = std::string(WAYLOOM_FIXTURE_DIR) + "/trip/card";

class TripTest : public MainWindowTest
{
  protected:
    std::string Url() { return dlg->Browser().GetLocationURL().str(); }
    bool WaitMapPage()
    {
        return Wait([&] { return dlg->Page().IsBound() && !dlg->Browser().GetBusy(); }, 10000) &&
               Wait([&] { return PageEval("typeof showTripTrack") == "function"; }, 5000);
    }
    std::string Title()
    {
        CString t;
        dlg->GetWindowText(t);
        return t.str();
    }
    // The colour in the middle of the video area on screen: 'r', 'g', 'b',
    // 'y', or '?' for anything else (black between pictures).
    // Waits until the picture shows `colour`; the colour seen is kept, so a
    // later look (the wait looks once more at its end) cannot undo it.
    bool WaitColour(char colour, int ms)
    {
        bool seen = false;
        Wait(
            [&] {
                return seen = seen || (State() == PLAY_STATE_PLAYING && PictureColour() == colour);
            },
            ms);
        return seen;
    }
    // The screen's pixel at (x, y); false when it cannot be read.
    bool ScreenPixel(int x, int y, int* red, int* green, int* blue)
    {
        char cmd[256];
        std::snprintf(cmd, sizeof cmd,
                      "import -window root -crop 1x1+%d+%d -depth 8 txt:- 2>/dev/null | tail -1", x,
                      y);
        FILE* p = popen(cmd, "r");
        char line[256] = {};
        if (p) {
            if (!fgets(line, sizeof line, p))
                line[0] = 0;
            pclose(p);
        }
        const char* open = std::strchr(line, '(');
        return open && std::sscanf(open, "(%d,%d,%d", red, green, blue) == 3;
    }
    char PictureColour()
    {
        CRect r;
        dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWindowRect(&r);
        PumpMessagesFor(20);
        int red = 0, green = 0, blue = 0;
        if (!ScreenPixel(r.left + r.Width() / 2, r.top + r.Height() / 2, &red, &green, &blue))
            return '?';
        auto high = [](int v) { return v > 150; };
        auto low = [](int v) { return v < 90; };
        if (high(red) && low(green) && low(blue))
            return 'r';
        if (low(red) && green > 90 && low(blue))
            return 'g';
        if (low(red) && low(green) && high(blue))
            return 'b';
        if (high(red) && high(green) && low(blue))
            return 'y';
        return '?';
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(100);
    }
};

TEST_F(TripTest, AFolderPlaysAsOneTripClipAfterClip)
{
    ASSERT_TRUE(WaitMapPage());
    const std::string start = TripTimeText(1709994610LL * 1000000, true); // 2024-03-09T14:30:10Z
    dlg->OpenTrip({kCard});
    // Colours and titles as they come, each change once.
    std::string colours, titles_seen;
    std::vector<std::string> titles;
    ASSERT_TRUE(Wait(
        [&] {
            char c = PictureColour();
            if (c != '?' && (colours.empty() || colours.back() != c))
                colours += c;
            std::string t = Title();
            if (titles.empty() || titles.back() != t)
                titles.push_back(t);
            return colours.size() >= 3 && State() == PLAY_STATE_STOPPED;
        },
        30000))
        << "colours seen: " << colours;
    EXPECT_EQ(colours, "rgb") << "the three front clips, in order, each on screen";
    std::vector<std::string> want = {
        "2024_0309_143000_F.MP4 1/3 \u00b7 " + start + " \u2014 Wayloom",
        "2024_0309_143004_F.MP4 2/3 \u00b7 " + start + " \u2014 Wayloom",
        "2024_0309_143008_F.MP4 3/3 \u00b7 " + start + " \u2014 Wayloom", "Wayloom"};
    std::vector<std::string> playing;
    for (const std::string& t : titles)
        if (t != "Wayloom" || &t == &titles.back())
            playing.push_back(t);
    EXPECT_EQ(playing, want);
    // The trip's whole track, one point a second, lies on the page.
    EXPECT_EQ(PageEval("tripLine ? tripLine.getPath().length : -1"), "12");
    // The red trace went on across both joins: one piece, each segment
    // starting where the one before ended.
    EXPECT_GE(std::atoi(PageEval("positions.length").c_str()), 10);
    EXPECT_EQ(PageEval("curve.filter(function (c) { return c.getPath().length === 1; }).length"),
              "1")
        << "one piece: "
        << PageEval("curve.map(function (c) { return c.getPath().length; }).join(',')");
    EXPECT_EQ(seam->MessageBoxes().size(), 0u);
    // The seek bar was the clip's all along.
    EXPECT_EQ(Text(IDC_TOTAL), "00:00:00");
}

// The joins as the screen shows them: the centre of the video area, looked at
// as often as the X server answers, goes from one clip's colour straight to
// the next one's, never through a cleared (black) area; each clip still ends
// with one stop report, and the window's trip steps on as before.
TEST_F(TripTest, EachClipFollowsTheLastWithoutABlankPicture)
{
    // The front clips alone: a clip shown with its other camera starts the
    // next one afresh.
    const std::string card = wayloom_test::MakeTempDir();
    ASSERT_EQ(std::system(("cp -a '" + kCard + "/.' '" + card + "' && rm '" + card +
                           "/2024_0309_143000_R.MP4'")
                              .c_str()),
              0);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const int reports = dlg->StopReportsHandled();
    dlg->OpenTrip({card});
    CRect r;
    std::string seen; // each change of colour once; '?' anything else
    auto look = [&] {
        dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWindowRect(&r);
        XImage* img = XGetImage(x, DefaultRootWindow(x), r.left + r.Width() / 2,
                                r.top + r.Height() / 2, 1, 1, AllPlanes, ZPixmap);
        char c = '?';
        if (img) {
            const unsigned long p = XGetPixel(img, 0, 0);
            const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF),
                      blue = int(p & 0xFF);
            if (red > 150 && green < 90 && blue < 90)
                c = 'r';
            else if (red < 90 && green > 90 && blue < 90)
                c = 'g';
            else if (red < 90 && green < 90 && blue > 150)
                c = 'b';
            XDestroyImage(img);
        }
        if (seen.empty() || seen.back() != c)
            seen += c;
    };
    ASSERT_TRUE(Wait(
        [&] {
            look();
            return seen.find('b') != std::string::npos && State() == PLAY_STATE_STOPPED;
        },
        30000))
        << "seen: " << seen;
    XCloseDisplay(x);
    // The joins: a clip's colour goes straight to the next one's. (A blink
    // within one clip, "g?g", is the video area painted anew by the toolkit
    // and drawn again by the engine; it is no join and is left out here.)
    std::string joins;
    for (size_t i = 0; i < seen.size(); i++) {
        const bool blink =
            seen[i] == '?' && i > 0 && i + 1 < seen.size() && seen[i - 1] == seen[i + 1];
        if (!blink && (joins.empty() || joins.back() != seen[i]))
            joins += seen[i];
    }
    const size_t first = joins.find('r'), last = joins.rfind('b');
    ASSERT_NE(first, std::string::npos) << seen;
    EXPECT_EQ(joins.substr(first, last - first + 1), "rgb")
        << "seen: " << seen << " (a '?' between two colours is a blank picture at a join)";
    EXPECT_EQ(dlg->StopReportsHandled() - reports, 3) << "one stop report per clip";
    EXPECT_EQ(Title(), "Wayloom");
    EXPECT_EQ(Text(IDC_TOTAL), "00:00:00");
    std::system(("rm -rf '" + card + "'").c_str());
}

// Clips deleted after the scan: skipped as unplayable clips are, with no box,
// whether the trip reaches them by itself or by the clip keys.
TEST_F(TripTest, AClipDeletedAfterTheScanIsSkippedWithoutABox)
{
    const std::string card = wayloom_test::MakeTempDir();
    ASSERT_EQ(std::system(("cp -a '" + kCard + "/.' '" + card + "'").c_str()), 0);
    dlg->OpenTrip({card});
    ASSERT_TRUE(WaitColour('r', 10000)) << "state " << State() << ", title " << Title();
    ASSERT_TRUE(Wait([&] { return dlg->Trip().Clips().size() == 4u; }, 10000));
    // The middle clip goes; > goes past it to the last.
    ASSERT_EQ(unlink((card + "/2024_0309_143004_F.MP4").c_str()), 0);
    Key("greater");
    ASSERT_TRUE(WaitColour('b', 5000)) << "> skips the deleted clip";
    EXPECT_EQ(dlg->Trip().ClipIndex(), 2u);
    // < goes back past it to the first, which then plays on by itself and
    // is followed, past the gap, by the last.
    Key("less");
    ASSERT_TRUE(WaitColour('r', 5000)) << "< skips it too";
    EXPECT_EQ(dlg->Trip().ClipIndex(), 0u);
    ASSERT_TRUE(WaitColour('b', 15000)) << "the trip plays on past it";
    // The last clip gone as well: > stays on the clip that plays.
    ASSERT_EQ(unlink((card + "/2024_0309_143008_F.MP4").c_str()), 0);
    Key("less");
    ASSERT_TRUE(WaitColour('r', 5000));
    Key("greater");
    PumpMessagesFor(300);
    EXPECT_EQ(dlg->Trip().ClipIndex(), 0u);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    EXPECT_EQ(seam->MessageBoxes().size(), 0u) << seam->MessageBoxes()[0].text;
    Click(IDC_STOP);
    EXPECT_TRUE(WaitStopped());
    wayloom_test::RemoveTree(card);
}

TEST_F(TripTest, ClipKeysAndTheOtherChannel)
{
    dlg->OpenTrip({kCard});
    ASSERT_TRUE(WaitColour('r', 10000))
        << "state " << State() << ", colour " << PictureColour() << ", title " << Title();
    Key("greater");
    ASSERT_TRUE(WaitColour('g', 5000)) << "> plays the next clip";
    EXPECT_EQ(dlg->Trip().ClipIndex(), 1u);
    EXPECT_TRUE(dlg->IsMenuItemEnabled(ID_PREV_CLIP));
    EXPECT_TRUE(dlg->IsMenuItemEnabled(ID_NEXT_CLIP));
    Key("less");
    ASSERT_TRUE(WaitColour('r', 5000)) << "< plays the one before";
    Key("less");
    PumpMessagesFor(300);
    EXPECT_EQ(dlg->Trip().ClipIndex(), 0u) << "nothing before the first clip";
    EXPECT_FALSE(dlg->IsMenuItemEnabled(ID_PREV_CLIP)) << "and the menu says so";
    EXPECT_TRUE(dlg->IsMenuItemEnabled(ID_NEXT_CLIP));
    EXPECT_TRUE(dlg->IsMenuItemEnabled(ID_SWITCH_CHANNEL)) << "the clip has a rear channel";
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    Key("c");
    ASSERT_TRUE(WaitColour('y', 5000)) << "c shows the rear channel";
    EXPECT_NE(Title().find("2024_0309_143000_R.MP4 1/3"), std::string::npos) << Title();
    Menu(ID_SWITCH_CHANNEL);
    ASSERT_TRUE(WaitColour('r', 5000)) << "and back to the front";
    Menu(ID_NEXT_CLIP);
    ASSERT_TRUE(WaitColour('g', 5000));
    Menu(ID_PREV_CLIP);
    ASSERT_TRUE(WaitColour('r', 5000));
    Click(IDC_STOP);
    EXPECT_TRUE(WaitStopped());
    PumpMessagesFor(500);
    EXPECT_EQ(State(), PLAY_STATE_STOPPED)
        << "a stop ends the trip's playback; no next clip follows";
}

// The other channel starts where the clip stood, more than 2 s in: the seek
// bar stands there too and goes on with the playback, its played part on
// screen, as the time does.
TEST_F(TripTest, TheSeekBarGoesOnAfterTheChannelSwitch)
{
    dlg->OpenTrip({kCard});
    ASSERT_TRUE(WaitColour('r', 10000));
    ASSERT_TRUE(Wait([&] { return dlg->Slider().GetPos() >= 2300; }, 5000));
    Key("c");
    ASSERT_TRUE(WaitColour('y', 5000)) << "c shows the rear channel";
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) == "00:00:03/"; }, 5000)) << Text(IDC_ELAPSED);
    EXPECT_GE(dlg->Slider().GetPos(), 3000) << "the bar follows the time";
    // On screen, the played part reaches past 2.5 s.
    ASSERT_TRUE(WaitForFrame());
    CRect bar;
    dlg->GetDlgItem(IDC_SEEK_BAR)->GetWindowRect(&bar);
    int red = 0, green = 0, blue = 0;
    ASSERT_TRUE(
        ScreenPixel(bar.left + dlg->Slider().PosToPixel(2500), bar.top + 7, &red, &green, &blue));
    EXPECT_GT(blue, red + 80) << red << "," << green << "," << blue << " in the played part";
    Screenshot("trip_channel_switch_bar");
}

TEST_F(TripTest, TheMenuExportsTheOpenTripAsGpx)
{
    dlg->OpenTrip({kCard});
    ASSERT_TRUE(
        Wait([&] { return State() == PLAY_STATE_PLAYING && dlg->Trip().ClipCount() == 3; }, 10000));
    const std::string dir = wayloom_test::MakeTempDir(), path = dir + "/drive.gpx";
    seam->QueueFileDialogAnswer(path);
    Menu(ID_EXPORT_GPX);
    ASSERT_FALSE(seam->FileDialogs().empty());
    EXPECT_FALSE(seam->FileDialogs().back().open) << "a save dialog";
    std::ifstream f(path);
    std::string gpx((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t segments = 0;
    for (size_t at = gpx.find("<trkseg>"); at != std::string::npos;
         at = gpx.find("<trkseg>", at + 1))
        ++segments;
    EXPECT_EQ(segments, 3u) << gpx;
    EXPECT_EQ(dlg->MenuBarText(), "已保存 " + path) << "the saved file is said";
    EXPECT_NE(gpx.find("<time>2024-03-09T14:30:10.000Z</time>"), std::string::npos);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING) << "playback goes on";
    wayloom_test::RemoveTree(dir);
}

// A file that cannot be opened, chosen while a trip plays, is refused with
// its name and reason, and the trip plays on; a good one then replaces it.
TEST_F(TripTest, ABadFileChosenDuringATripLeavesItPlaying)
{
    dlg->OpenTrip({kCard});
    ASSERT_TRUE(WaitColour('r', 10000)) << "state " << State() << ", title " << Title();
    const std::string title = Title();
    const std::string bad = std::string(WAYLOOM_FIXTURE_DIR) + "/media/not_media.mp4";
    const size_t boxes = seam->MessageBoxes().size();
    OpenThroughMenu(bad);
    ASSERT_EQ(seam->MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(seam->MessageBoxes()[boxes].text,
              "打开媒体文件失败！\n\n" + bad + "\nInvalid data found when processing input");
    PumpMessagesFor(300);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    EXPECT_TRUE(dlg->Trip().Active());
    EXPECT_EQ(dlg->Trip().ClipIndex(), 0u);
    EXPECT_EQ(Title(), title);
    EXPECT_TRUE(WaitColour('g', 10000)) << "the trip goes on to its next clip";

    const std::string good = std::string(WAYLOOM_FIXTURE_DIR) + "/media/h264_aac_25.mp4";
    OpenThroughMenu(good);
    ASSERT_TRUE(Wait([&] { return Title() == "h264_aac_25.mp4 \u2014 Wayloom"; }, 10000))
        << Title();
    EXPECT_FALSE(dlg->Trip().Active());
    Click(IDC_STOP);
    EXPECT_TRUE(WaitStopped());
}

TEST_F(TripTest, AFolderWithNoVideoSaysSo)
{
    dlg->OpenTrip({std::string(WAYLOOM_FIXTURE_DIR) + "/trip/empty"});
    ASSERT_TRUE(Wait([&] { return !seam->MessageBoxes().empty(); }, 5000));
    EXPECT_EQ(seam->MessageBoxes()[0].text, "该文件夹中没有视频文件！");
    EXPECT_EQ(State(), PLAY_STATE_STOPPED);
    EXPECT_FALSE(dlg->Trip().Active());
}

TEST_F(TripTest, TheFolderCommandAndADropOpenATrip)
{
    seam->QueueFileDialogAnswer(kCard);
    Menu(ID_OPEN_FOLDER);
    ASSERT_EQ(seam->FileDialogs().size(), 1u);
    EXPECT_TRUE(seam->FileDialogs()[0].pick_folder);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING && dlg->Trip().Active(); }, 10000));
    EXPECT_EQ(dlg->Trip().ClipCount(), 3u);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());

    // Several files chosen in the open dialog are a trip of their own.
    seam->QueueFileDialogAnswer(kCard + "/2024_0309_143008_F.MP4\n" + kCard +
                                "/2024_0309_143004_F.MP4");
    Menu(ID_OPEN_FILE);
    EXPECT_TRUE(seam->FileDialogs().back().multiple);
    ASSERT_TRUE(
        Wait([&] { return State() == PLAY_STATE_PLAYING && dlg->Trip().ClipCount() == 2; }, 10000));
    EXPECT_EQ(dlg->Trip().CurrentPath(), kCard + "/2024_0309_143004_F.MP4") << "in time order";
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());

    // Several files dropped at once too.
    std::vector<std::string> dropped = {kCard + "/2024_0309_143004_F.MP4",
                                        kCard + "/2024_0309_143008_F.MP4"};
    dlg->SendMessage(WM_DROPFILES, 0, reinterpret_cast<LPARAM>(&dropped));
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING && dlg->Trip().Active(); }, 10000));
    EXPECT_EQ(dlg->Trip().ClipCount(), 2u);
    EXPECT_EQ(dlg->Trip().CurrentPath(), dropped[0]);
}
} // namespace

// A click on the trip's line plays the clip that passed there, from the
// moment it did.
TEST_F(TripTest, AClickOnTheTripsLinePlaysThatClipFromThatMoment)
{
    ASSERT_TRUE(WaitMapPage());
    dlg->OpenTrip({kCard});
    ASSERT_TRUE(WaitColour('r', 10000));
    ASSERT_TRUE(Wait(
        [&] { return std::atoi(PageEval("tripLine ? tripLine.getPath().length : 0").c_str()) > 3; },
        8000));
    // The fix of the last clip two seconds in, from the trip's own clips.
    const TripSession& trip = dlg->Trip();
    ASSERT_EQ(trip.ClipCount(), 3u);
    const ClipInfo& last = trip.Clips()[trip.Trips()[0].clips[2].clip];
    ASSERT_GT(last.track.fixes.size(), 2u);
    const GpsFix fix = last.track.fixes[2];
    char lng[32], lat[32];
    std::snprintf(lng, sizeof lng, "%.6f", fix.longitude);
    std::snprintf(lat, sizeof lat, "%.6f", fix.latitude);
    // Close in, paused, so that the line holds still and its fixes lie apart.
    Click(IDC_PAUSE);
    PageEval(std::string("map.centerAndZoom(new BMap.Point(") + lng + ", " + lat + "), 18)");
    PumpMessagesFor(200);
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(PageEval(std::string("(function () { var c = map.getLeafletMap()."
                                               "latLngToContainerPoint(L.latLng(") +
                                   lat + ", " + lng + ")); return c.x + ' ' + c.y; })()")
                              .c_str(),
                          "%lf %lf", &x, &y),
              2);
    CRect page;
    dlg->GetDlgItem(IDC_BROWSER)->GetWindowRect(&page);
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(page.left + int(x)) + " " +
                           std::to_string(page.top + int(y)) + " click 1")
                              .c_str()),
              0);
    ASSERT_TRUE(WaitColour('b', 10000)) << "the third clip plays";
    EXPECT_EQ(dlg->Trip().ClipIndex(), 2u);
    // From that moment on, as soon as it shows (not from its start).
    const int want_ms = static_cast<int>(fix.time_us / 1000);
    EXPECT_GE(dlg->Slider().GetPos(), want_ms - 300) << "not from the clip's start";
    EXPECT_LT(dlg->Slider().GetPos(), want_ms + 2500) << "from that moment, not later";
    Click(IDC_STOP);
    EXPECT_TRUE(WaitStopped());
}
