// The telemetry line of the real dialog: present while a tracked clip plays,
// "无GPS信号" over a gap of the track, the camera's clock offset, and laid
// out inside the control bar right of the buttons at every size.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/config_key_file.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_output.h"
#include "tests/support/scratch_folder.h"

namespace
{

// A copy of the 3-minute clip without a track, named with the camera's start
// time (3 s behind the GPS clock), and a GPX sidecar beside it: fixes every
// second from 0 to 8 s and from 16 to 40 s, nothing between.
std::string MakeGapClip(const std::string& dir, const std::string& name = "2024_0309_142957_gap",
                        int gap_from = 8, int gap_to = 16)
{
    const std::string clip = dir + "/" + name + ".mp4";
    std::system(("cp '" + Fixture("gps/gps_base.mp4") + "' '" + clip + "'").c_str());
    std::ofstream gpx(dir + "/" + name + ".gpx");
    gpx << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><trkseg>\n";
    for (int s = 0; s <= 40; ++s) {
        if (s > gap_from && s < gap_to)
            continue;
        char line[200];
        std::snprintf(line, sizeof line,
                      "<trkpt lat=\"%.6f\" lon=\"-70.650600\"><ele>545</ele>"
                      "<time>2024-03-09T14:30:%02dZ</time></trkpt>\n",
                      -33.4372 + s * 0.0001, s);
        gpx << line;
    }
    gpx << "</trkseg></trk></gpx>\n";
    return clip;
}

// Fraction of dark pixels inside the control's rectangle in a screenshot.
double InkIn(const std::string& shot, const CRect& r)
{
    char cmd[512];
    std::snprintf(cmd, sizeof cmd,
                  "convert '%s' -crop %dx%d+%d+%d -colorspace Gray -threshold 50%% -negate -format "
                  "'%%[fx:mean]' info:",
                  shot.c_str(), r.Width(), r.Height(), r.left, r.top);
    FILE* p = popen(cmd, "r");
    if (!p)
        return -1;
    char buf[64] = {0};
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    return n ? std::atof(buf) : -1;
}

class TelemetryLineTest : public MainWindowTest
{
  protected:
    CRect ScreenRect(int id)
    {
        CRect r;
        dlg->GetDlgItem(id)->GetWindowRect(&r);
        return r;
    }
    // The line lies inside the bar, right of the last button.
    void ExpectInTheBar(const char* when)
    {
        CRect line = ScreenRect(IDC_TELEMETRY), bar = ScreenRect(IDC_BAR_BACKGROUND);
        CRect last = ScreenRect(IDC_SHOW_TRACK_ONLY);
        EXPECT_GE(line.left, last.right) << when;
        EXPECT_LE(line.right, bar.right) << when;
        EXPECT_GE(line.top, bar.top) << when;
        EXPECT_LE(line.bottom, bar.bottom) << when;
        EXPECT_GT(line.Width(), 100) << when;
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(150);
    }
};

} // namespace

TEST_F(TelemetryLineTest, FollowsThePictureAndSaysWhenThereIsNoFix)
{
    EXPECT_EQ(Text(IDC_TELEMETRY), "");
    ExpectInTheBar("reference size");
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    // The picture's time, speed, heading, position and altitude.
    ASSERT_TRUE(Wait([&] { return Text(IDC_TELEMETRY).find("km/h") != std::string::npos; }, 8000))
        << Text(IDC_TELEMETRY);
    const std::string line = Text(IDC_TELEMETRY);
    EXPECT_NE(line.find("2024-03-09 "), std::string::npos) << line;
    EXPECT_NE(line.find("UTC"), std::string::npos) << line;
    EXPECT_NE(line.find("\xC2\xB0S 70.6"), std::string::npos) << line;
    EXPECT_NE(line.find(" m"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    std::string shot = Screenshot("telemetry_playing");
    EXPECT_GT(InkIn(shot, ScreenRect(IDC_TELEMETRY)), 0.01) << shot;

    // Maximised and restored, it stays in the bar.
    dlg->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(Wait([&] { return dlg->IsZoomed() && dlg->video_area_ready.load() == 1; }, 5000));
    PumpMessagesFor(200);
    ExpectInTheBar("maximised");
    dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(Wait([&] { return !dlg->IsZoomed() && dlg->video_area_ready.load() == 1; }, 5000));
    PumpMessagesFor(200);
    ExpectInTheBar("restored");

    // A clip without a track shows nothing there.
    OpenThroughMenu(Fixture("gps/gps_base.mp4"));
    ASSERT_TRUE(Wait([&] { return State() == 1 && Text(IDC_ELAPSED) >= "00:00:01/"; }, 10000));
    PumpMessagesFor(300);
    EXPECT_EQ(Text(IDC_TELEMETRY), "");
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    EXPECT_EQ(Text(IDC_TELEMETRY), "");
}

TEST_F(TelemetryLineTest, NoFixOverAGapAndTheCameraClockOffset)
{
    const std::string dir = wayloom_test::MakeTempDir();
    const std::string clip = MakeGapClip(dir);
    OpenThroughMenu(clip);
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(
        Wait([&] { return Text(IDC_TELEMETRY).find("GPS +3.0 s") != std::string::npos; }, 8000))
        << Text(IDC_TELEMETRY);
    // Into the gap: 8 s to 16 s has no fix, so 10.5 s to 13.5 s is more than 2 s from one.
    dlg->SeekBy(10);
    ASSERT_TRUE(Wait([&] { return Text(IDC_TELEMETRY) == "无GPS信号"; }, 10000))
        << Text(IDC_TELEMETRY);
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == 2; }, 2000));
    std::string shot = Screenshot("telemetry_no_fix");
    EXPECT_GT(InkIn(shot, ScreenRect(IDC_TELEMETRY)), 0.005) << shot;
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    wayloom_test::RemoveTree(dir);
}

TEST_F(TelemetryLineTest, ShiftKeysMoveWhichFixAPictureMatchesAndAreKeptPerCamera)
{
    const std::string config = wayloom_test::MakeTempDir();
    wayloom_test::ScopedEnv settings("XDG_CONFIG_HOME", config);
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return dlg->CurrentTelemetry() != nullptr; }, 8000));
    auto source = dlg->CurrentTelemetry();
    EXPECT_EQ(source->camera, "layout " + std::string("novatek"));
    dlg->SeekBy(30); // moving east at about 16 m/s: every fix elsewhere
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:31/"; }, 8000));
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);

    for (int i = 0; i < 3; ++i)
        Key("shift+bracketright");
    ASSERT_TRUE(Wait([&] { return dlg->gps_shift_us.load() == 3000000; }, 3000))
        << dlg->gps_shift_us.load();
    EXPECT_NE(Text(IDC_TELEMETRY).find("轨迹偏移 +3.0 s"), std::string::npos)
        << Text(IDC_TELEMETRY);

    // The next point the picture display matches is the fix 3 s before the picture.
    float lon0 = 0, lat0 = 0, lon = 0, lat = 0;
    dlg->GetTracePoint(&lon0, &lat0);
    int64_t picture = 0;
    ASSERT_TRUE(Wait(
        [&] {
            dlg->GetTracePoint(&lon, &lat);
            picture = dlg->PictureTimeUs();
            return lon != lon0 || lat != lat0;
        },
        5000));
    const GpsFix* matched = nullptr;
    for (const GpsFix& f : source->track.fixes)
        if (static_cast<float>(f.longitude) == lon && static_cast<float>(f.latitude) == lat)
            matched = &f;
    ASSERT_NE(matched, nullptr);
    EXPECT_LT(std::llabs(matched->time_us + 3000000 - picture), 500000)
        << "fix at " << matched->time_us << " us, picture at " << picture << " us";

    Key("bracketleft");
    ASSERT_TRUE(Wait([&] { return dlg->gps_shift_us.load() == 2900000; }, 3000))
        << dlg->gps_shift_us.load();
    EXPECT_EQ(AfxGetConfigInt("cameras.ini", "layout novatek", "track_shift_ms", 0), 2900);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());

    // The next clip of that camera starts with its shift.
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait(
        [&] { return Text(IDC_TELEMETRY).find("轨迹偏移 +2.9 s") != std::string::npos; }, 8000))
        << Text(IDC_TELEMETRY);
    EXPECT_EQ(dlg->gps_shift_us.load(), 2900000);
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);
    Key("backslash");
    ASSERT_TRUE(Wait([&] { return dlg->gps_shift_us.load() == 0; }, 3000));
    EXPECT_TRUE(
        Wait([&] { return Text(IDC_TELEMETRY).find("轨迹偏移") == std::string::npos; }, 3000));
    EXPECT_EQ(AfxGetConfigInt("cameras.ini", "layout novatek", "track_shift_ms", -1), 0);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    wayloom_test::RemoveTree(config);
}

namespace
{
std::string ShellOut(const std::string& cmd)
{
    return wayloom_test::ShellOutput(cmd);
}
} // namespace

TEST_F(TelemetryLineTest, CtrlSSavesThePictureWithTheLineUnderIt)
{
    const std::string pictures = wayloom_test::MakeTempDir() + "/Pictures"; // made by the save
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Text(IDC_TELEMETRY).find("km/h") != std::string::npos; }, 8000));
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:02/"; }, 8000));
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == 2; }, 2000));
    PumpMessagesFor(300);
    const int64_t picture = dlg->PictureTimeUs();
    const std::string line = Text(IDC_TELEMETRY);
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);
    Key("ctrl+s");
    ASSERT_TRUE(Wait([&] { return !dlg->LastStillPath().empty(); }, 5000));

    // Named after the clip and the picture's position, in the pictures folder.
    char name[64];
    const long long ms = picture / 1000;
    std::snprintf(name, sizeof name, "novatek_1b_00-00-%02lld.%03lld.png", ms / 1000, ms % 1000);
    const std::string path = pictures + "/Wayloom/" + name;
    EXPECT_EQ(dlg->LastStillPath(), path);
    // Said in the menu bar for a few seconds; the line keeps its text (and
    // so its size).
    EXPECT_EQ(dlg->MenuBarText(), "已保存 " + path);
    EXPECT_EQ(Text(IDC_TELEMETRY), line);

    // The picture at its size, a strip of text under it.
    int w = 0, h = 0;
    ASSERT_EQ(
        std::sscanf(ShellOut("identify -format '%w %h' '" + path + "'").c_str(), "%d %d", &w, &h),
        2);
    EXPECT_EQ(w, 160);
    EXPECT_GT(h, 120 + 20);
    // The top is the picture at that time, as the converter decodes it.
    char seek[32];
    std::snprintf(seek, sizeof seek, "%.3f", picture / 1e6);
    const std::string ref = pictures + "/ref.png";
    ShellOut("ffmpeg -loglevel error -y -i '" + Fixture("gps/novatek_1b.mp4") + "' -ss " + seek +
             " -frames:v 1 '" + ref + "'");
    const std::string rmse = ShellOut("convert '" + path + "' -crop 160x120+0+0 +repage '" + ref +
                                      "' -metric RMSE -compare -format '%[distortion]' info: 2>&1");
    EXPECT_LT(std::atof(rmse.c_str()), 0.05) << rmse;
    // The strip: a dark ground with white text on it.
    char crop[64];
    std::snprintf(crop, sizeof crop, "160x%d+0+120", h - 120);
    const double white =
        std::atof(ShellOut("convert '" + path + "' -crop " + std::string(crop) +
                           " -colorspace Gray -threshold 60% -format '%[fx:mean]' info:")
                      .c_str());
    EXPECT_GT(white, 0.02);
    EXPECT_LT(white, 0.6);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    unsetenv("XDG_PICTURES_DIR");
    wayloom_test::RemoveTree(pictures.substr(0, pictures.size() - 9));
}

TEST_F(TelemetryLineTest, AGapStartsANewPieceOfTheTraceInPlaybackAndInTheWholeTrack)
{
    ASSERT_TRUE(Wait(
        [&] { return dlg->Page().IsBound() && PageEval("typeof breakBaiduPos") == "function"; },
        10000));
    const std::string dir = wayloom_test::MakeTempDir();
    const std::string clip = MakeGapClip(dir, "gap", 2, 8); // fixes at 0-2 s and 8-40 s
    const std::string lengths = "curve.map(function (c) { return c.getPath().length; }).join(',')";

    // The whole track: every point, in two lines.
    seam->QueueFileDialogAnswer(clip);
    Click(IDC_SHOW_TRACK_ONLY);
    ASSERT_TRUE(Wait([&] {
        for (const auto& b : seam->MessageBoxes())
            if (b.origin == BoxOrigin::PageAlert)
                return true;
        return false;
    }));
    PumpMessagesFor(200);
    EXPECT_EQ(PageEval("loaded.length"), "36");
    EXPECT_EQ(PageEval(lengths), "3,33");
    Click(IDC_CLEAR_TRACK);
    ASSERT_TRUE(Wait([&] { return PageEval("curve.length") == "0"; }, 3000));

    // Played: the fix of 8 s starts a piece of its own, as the first one does.
    OpenThroughMenu(clip);
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return std::atoi(PageEval("positions.length").c_str()) >= 5; }, 15000))
        << PageEval(lengths);
    EXPECT_EQ(PageEval("curve.filter(function (c) { return c.getPath().length == 1; }).length"),
              "2")
        << PageEval(lengths);
    EXPECT_EQ(PageEval("curve[3].getPath().length"), "1") << PageEval(lengths);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    wayloom_test::RemoveTree(dir);
}
