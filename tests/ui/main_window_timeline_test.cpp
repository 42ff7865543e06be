// The timeline of the real dialog: a clip whose track brakes hard at 40 s
// (tools/gps_fixtures.py, braking_gpx) shows the strip in a band taken from
// the video area, its cursor follows the playback, a real click seeks there,
// the keys and the menu go to the braking mark, and the rules of the marks
// are chosen in the menu and remembered.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdlib>

#include "platform/profile.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"

namespace
{

// The fixture's one hard braking: 20 m/s to a stop from 40 s to 43 s.
constexpr double kBrakingS = 40;

class TimelineTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        // Settings of this test's own: the rules start at their defaults.
        config_dir = wayloom_test::MakeTempDir();
        settings = std::make_unique<wayloom_test::ScopedEnv>("XDG_CONFIG_HOME", config_dir);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        settings.reset();
        wayloom_test::RemoveTree(config_dir);
    }
    CRect ScreenRect(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    CTimelineStrip& Strip() { return dlg->Timeline(); }
    bool StripUp()
    {
        return dlg->TimelineShown() && Strip().IsWindowVisible() && Strip().HasData();
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(150);
    }
    // The picture shown is within `ms` of `target_ms`.
    bool PictureNear(double target_ms, double ms = 1500)
    {
        return Wait(
            [&] {
                const int64_t t = dlg->PictureTimeUs();
                return t != INT64_MIN && std::abs(t / 1000.0 - target_ms) < ms;
            },
            10000);
    }
    int BrakingMarks()
    {
        const auto& e = Strip().Data().events;
        return static_cast<int>(std::count_if(e.begin(), e.end(), [](const TrackEvent& m) {
            return m.kind == TrackEventKind::kHardBraking;
        }));
    }
    std::string config_dir;
    std::unique_ptr<wayloom_test::ScopedEnv> settings;
};

} // namespace

TEST_F(TimelineTest, TheStripFollowsPlaybackAndAClickOrAKeySeeks)
{
    const CRect video_before = ScreenRect(dlg->GetDlgItem(IDC_VIDEO_AREA));
    EXPECT_FALSE(Strip().IsWindowVisible()) << "nothing plays";
    OpenThroughMenu(Fixture("gps/braking_gpx.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return StripUp(); }, 10000));
    ASSERT_TRUE(WaitLaidOut());

    // The strip's band is the bottom of what the video area was; the video
    // area keeps the rest, so nothing else of the layout moves.
    const CRect strip = ScreenRect(&Strip());
    const CRect video = ScreenRect(dlg->GetDlgItem(IDC_VIDEO_AREA));
    EXPECT_EQ(strip.left, video_before.left);
    EXPECT_EQ(strip.right, video_before.right);
    EXPECT_EQ(strip.bottom, video_before.bottom);
    EXPECT_GE(strip.Height(), 40);
    EXPECT_LE(strip.Height(), 48);
    EXPECT_EQ(video.top, video_before.top);
    EXPECT_EQ(video.bottom, strip.top);
    EXPECT_EQ(dlg->video_height.load(), video.Height());

    // Over the clip, with the braking found and nothing else at 0.4 g.
    EXPECT_DOUBLE_EQ(Strip().Data().begin_s, 0);
    EXPECT_NEAR(Strip().Data().end_s, 180, 0.5);
    ASSERT_EQ(Strip().Data().events.size(), 1u);
    const TrackEvent braking = Strip().Data().events[0];
    EXPECT_EQ(braking.kind, TrackEventKind::kHardBraking);
    EXPECT_NEAR(braking.start_s, kBrakingS, 1.5);
    EXPECT_LT(braking.peak, -0.4);

    // The cursor moves with the picture.
    const double before = Strip().Cursor();
    ASSERT_TRUE(Wait([&] { return Strip().Cursor() > before + 1.0; }, 10000));
    EXPECT_NEAR(Strip().Cursor() * 1000, dlg->Slider().GetPos(), 1);
    const std::string shot = Screenshot("timeline_playing");

    // A real click at three quarters of the strip: the bar, the cursor and
    // the picture go there.
    const int x = strip.Width() * 3 / 4;
    const double target_s = Strip().TimeAtX(x);
    EXPECT_NEAR(target_s, 135, 1);
    const std::string click = "xdotool mousemove " + std::to_string(strip.left + x) + " " +
                              std::to_string(strip.top + strip.Height() / 2) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_TRUE(PictureNear(target_s * 1000)) << dlg->PictureTimeUs();
    EXPECT_GE(dlg->Slider().GetPos(), target_s * 1000 - 500);
    EXPECT_GE(Strip().Cursor(), target_s - 0.5);
    Screenshot("timeline_clicked");

    // Hovering tells the time and the values at the pointer in the line.
    const int hx = strip.Width() / 8; // 22 s: cruising at 72 km/h
    const std::string hover = "xdotool mousemove " + std::to_string(strip.left + hx) + " " +
                              std::to_string(strip.top + 10) + " mousemove " +
                              std::to_string(strip.left + hx + 1) + " " +
                              std::to_string(strip.top + 10);
    ASSERT_EQ(std::system(hover.c_str()), 0);
    ASSERT_TRUE(Wait([&] { return Text(IDC_TELEMETRY).find("00:00:2") == 0; }, 5000))
        << Text(IDC_TELEMETRY);
    EXPECT_NE(Text(IDC_TELEMETRY).find("72 km/h"), std::string::npos) << Text(IDC_TELEMETRY);

    // b goes back to the braking; n from there finds no later mark and
    // leaves the picture where it is.
    Key("b");
    ASSERT_TRUE(PictureNear(braking.start_s * 1000, 1000)) << dlg->PictureTimeUs();
    EXPECT_NEAR(dlg->Slider().GetPos(), braking.start_s * 1000, 1000);
    Key("n");
    PumpMessagesFor(300);
    EXPECT_LT(dlg->Slider().GetPos(), (braking.start_s + 5) * 1000);

    // The marks' menu lists it and goes to it.
    const auto items = dlg->MenuItemTexts(ID_TIMELINE_MARKS_MENU);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0].find("00:00:4"), std::string::npos) << items[0];
    dlg->SeekBy(60);
    ASSERT_TRUE(PictureNear(braking.start_s * 1000 + 60000, 2000));
    Menu(ID_TIMELINE_MARK_FIRST);
    ASSERT_TRUE(PictureNear(braking.start_s * 1000, 1000)) << dlg->PictureTimeUs();

    // Full screen is the picture alone; leaving it brings the strip back in
    // its band.
    const int screen_w = GetSystemMetrics(SM_CXSCREEN);
    Key("f");
    ASSERT_TRUE(Wait(
        [&] { return ScreenRect(dlg->GetDlgItem(IDC_VIDEO_AREA)).Width() == screen_w; }, 5000));
    EXPECT_FALSE(Strip().IsWindowVisible());
    Key("Escape");
    ASSERT_TRUE(Wait(
        [&] {
            return Strip().IsWindowVisible() &&
                   ScreenRect(dlg->GetDlgItem(IDC_VIDEO_AREA)) == video &&
                   ScreenRect(&Strip()) == strip;
        },
        5000));

    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    ASSERT_TRUE(Wait([&] { return !Strip().IsWindowVisible(); }, 5000));
    ASSERT_TRUE(WaitLaidOut());
    EXPECT_EQ(ScreenRect(dlg->GetDlgItem(IDC_VIDEO_AREA)), video_before) << "the band given back";
    EXPECT_EQ(dlg->MenuItemTexts(ID_TIMELINE_MARKS_MENU).size(), 1u) << "（空）";
}

TEST_F(TimelineTest, TheRulesOfTheMarksAreChosenInTheMenuAndRemembered)
{
    OpenThroughMenu(Fixture("gps/braking_gpx.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return StripUp(); }, 10000));
    EXPECT_EQ(BrakingMarks(), 1);
    EXPECT_DOUBLE_EQ(dlg->TimelineRulesInUse().g_threshold, 0.4);

    // A threshold above the braking's 0.68 g: no mark; the key then finds none.
    const auto impact = dlg->MenuItemTexts(ID_IMPACT_MENU);
    ASSERT_EQ(impact.size(), 6u);
    EXPECT_EQ(impact[2].rfind("✓", 0), 0u) << impact[2];
    Menu(ID_IMPACT_FIRST + 5); // 1.0 g
    EXPECT_EQ(BrakingMarks(), 0);
    EXPECT_EQ(dlg->MenuItemTexts(ID_IMPACT_MENU)[5].rfind("✓", 0), 0u);
    EXPECT_EQ(AfxGetProfileInt("Settings", "ImpactThresholdCentiG", -1), 100);

    // A speed limit of 50 km/h: the 72 km/h from 7 s to 40 s is one mark.
    Menu(ID_SPEED_LIMIT_FIRST + 1);
    EXPECT_EQ(AfxGetProfileInt("Settings", "SpeedLimitKmh", -1), 50);
    const auto& e = Strip().Data().events;
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, TrackEventKind::kOverSpeed);
    EXPECT_NEAR(e[0].start_s, 7.5, 1.5);
    EXPECT_NEAR(e[0].end_s, 41, 1.5);

    // A new window takes the rules remembered.
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    dlg->Teardown();
    dlg->DestroyWindow();
    dlg = std::make_unique<CWayloomDlg>();
    ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
    EXPECT_DOUBLE_EQ(dlg->TimelineRulesInUse().g_threshold, 1.0);
    EXPECT_DOUBLE_EQ(dlg->TimelineRulesInUse().speed_limit_kmh, 50);
}

// A card of three 4-second clips: the strip spans the whole trip, stays up
// while the clips follow each other, and a click in the third clip's part
// plays that clip from there.
TEST_F(TimelineTest, OverATripAClickPlaysTheClipAtThatPlace)
{
    dlg->OpenTrip({std::string(WAYLOOM_FIXTURE_DIR) + "/trip/card"});
    ASSERT_TRUE(Wait([&] { return StripUp() && dlg->Trip().Active(); }, 15000));
    ASSERT_EQ(dlg->Trip().ClipCount(), 3u);
    EXPECT_DOUBLE_EQ(Strip().Data().begin_s, 0);
    EXPECT_NEAR(Strip().Data().end_s, 12, 0.3);
    // Fixes from every clip, each at its place on the trip's clock.
    const auto& speed = Strip().Data().speed_mps;
    ASSERT_FALSE(speed.empty());
    EXPECT_LT(speed.front().time_s, 1);
    EXPECT_GT(speed.back().time_s, 11 - 0.5);

    ASSERT_TRUE(WaitLaidOut());
    const CRect strip = ScreenRect(&Strip());
    const double target_s = 10;
    const int x = Strip().XOfTime(target_s);
    const std::string click = "xdotool mousemove " + std::to_string(strip.left + x) + " " +
                              std::to_string(strip.top + strip.Height() / 2) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    const double in_clip_ms = (Strip().TimeAtX(x) - 8) * 1000;
    ASSERT_TRUE(Wait(
        [&] {
            const int64_t t = dlg->PictureTimeUs();
            return dlg->Trip().ClipIndex() == 2 && State() == PLAY_STATE_PLAYING &&
                   std::string(dlg->TrackPlayPath()) == dlg->Trip().CurrentPath() &&
                   t != INT64_MIN && std::abs(t / 1000.0 - in_clip_ms) < 900;
        },
        15000))
        << dlg->Trip().ClipIndex() << " " << dlg->PictureTimeUs();
    Click(IDC_PAUSE); // the clip's last 2 s would otherwise end the trip
    EXPECT_TRUE(dlg->TimelineShown());
    EXPECT_NEAR(Strip().Cursor(), target_s, 1);
    Screenshot("timeline_trip");

    // Stop ends the trip's playback and gives the band back.
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    ASSERT_TRUE(Wait([&] { return !dlg->TimelineShown() && !Strip().IsWindowVisible(); }, 5000));
}
