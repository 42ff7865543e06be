// Playback speed in the real dialog with the real engine: the keys and the menu
// set it, the picture's time runs at it, the map's point follows the picture,
// and the telemetry line shows the speed while it is not 1x.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <chrono>
#include <cstdlib>

#include "player/player_commands.h"

namespace
{

class SpeedWindowTest : public MainWindowTest
{
  protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        player_set_speed(1); // the engine keeps it for the next playback
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(150);
    }
    bool LineShows(const std::string& text)
    {
        return Wait([&] { return Text(IDC_TELEMETRY).find(text) != std::string::npos; }, 5000);
    }
    // How many seconds of the clip went by per second of wall time, over `ms`
    // of playing.
    double Pace(int ms)
    {
        using clock = std::chrono::steady_clock;
        const auto w0 = clock::now();
        const int64_t p0 = dlg->PictureTimeUs();
        PumpMessagesFor(ms);
        const int64_t p1 = dlg->PictureTimeUs();
        const double wall = std::chrono::duration<double>(clock::now() - w0).count();
        return double(p1 - p0) / 1e6 / wall;
    }
    // The fix the map's point was made from, found by its coordinates.
    const GpsFix* MapFix()
    {
        auto source = dlg->CurrentTelemetry();
        float lon = 0, lat = 0;
        dlg->GetTracePoint(&lon, &lat);
        for (const GpsFix& f : source->track.fixes)
            if (static_cast<float>(f.longitude) == lon && static_cast<float>(f.latitude) == lat)
                return &f;
        return nullptr;
    }
};

} // namespace

TEST_F(SpeedWindowTest, KeysAndMenuSetTheSpeedAndThePictureTimeRunsAtIt)
{
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(LineShows("km/h")) << Text(IDC_TELEMETRY);
    EXPECT_EQ(Text(IDC_TELEMETRY).find("播放速度"), std::string::npos) << "nothing said at 1x";
    ASSERT_TRUE(Wait([&] { return dlg->CurrentTelemetry() != nullptr; }, 8000));
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);

    // '=' three times: 1.25, 1.5, 2.
    for (int i = 0; i < 3; ++i)
        Key("equal");
    ASSERT_TRUE(LineShows("播放速度 2×")) << Text(IDC_TELEMETRY);
    EXPECT_NEAR(player_speed(), 2, 1e-9);
    const double at_two = Pace(3000);
    EXPECT_GT(at_two, 1.5) << "twice as fast";
    EXPECT_LT(at_two, 2.5);
    // The map's point is the fix of the picture on screen (fixes a second apart).
    const GpsFix* fix = MapFix();
    ASSERT_NE(fix, nullptr);
    EXPECT_LT(std::llabs(fix->time_us - dlg->PictureTimeUs()), 2500000)
        << "fix at " << fix->time_us << " us, picture at " << dlg->PictureTimeUs() << " us";
    std::string shot = Screenshot("speed_2x");

    // Backspace: 1x, and the line says nothing of it.
    Key("BackSpace");
    ASSERT_TRUE(
        Wait([&] { return Text(IDC_TELEMETRY).find("播放速度") == std::string::npos; }, 5000))
        << Text(IDC_TELEMETRY);
    EXPECT_NEAR(player_speed(), 1, 1e-9);

    // The menu's 8x, then '-' to 4x; the keypad's '+' back to 8x.
    Menu(ID_PLAYBACK_SPEED_FIRST + 8);
    ASSERT_TRUE(LineShows("播放速度 8×")) << Text(IDC_TELEMETRY);
    EXPECT_GT(Pace(2000), 3.0) << "well past 1x";
    Screenshot("speed_8x");
    Key("minus");
    ASSERT_TRUE(LineShows("播放速度 4×")) << Text(IDC_TELEMETRY);
    Key("KP_Add");
    ASSERT_TRUE(LineShows("播放速度 8×")) << Text(IDC_TELEMETRY);

    // A seek back at 8x lands (only the seek brings the time below where it
    // was), and the time runs on from there at the speed.
    const int64_t before = dlg->PictureTimeUs();
    dlg->SeekBy(-5);
    ASSERT_TRUE(Wait([&] { return dlg->PictureTimeUs() < before; }, 8000))
        << dlg->PictureTimeUs() << " us after a seek back from " << before << " us";
    EXPECT_GT(Pace(1500), 3.0) << "at 8x again after the seek";

    // Paused at 8x the time stands; the speed still shows.
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
    PumpMessagesFor(300);
    EXPECT_EQ(Pace(1000), 0.0) << "paused";
    EXPECT_NE(Text(IDC_TELEMETRY).find("播放速度 8×"), std::string::npos);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

// At 16x only every third picture of this 10 a second clip is shown, and most
// fixes (one a second) lie on none of them; yet the trace on the map gets every
// fix the pictures passed, as at 1x.
TEST_F(SpeedWindowTest, AtSixteenTimesTheTraceKeepsEveryFixPassed)
{
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return dlg->CurrentTelemetry() != nullptr; }, 8000));
    ASSERT_TRUE(Wait([&] { return PageEval("typeof positions") == "object"; }, 10000));
    Menu(ID_PLAYBACK_SPEED_FIRST + 9);
    ASSERT_TRUE(Wait([&] { return dlg->PictureTimeUs() > 60000000; }, 20000));
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
    PumpMessagesFor(500);
    const int64_t picture = dlg->PictureTimeUs();
    size_t passed = 0;
    auto source = dlg->CurrentTelemetry();
    for (size_t i : source->track.kept)
        if (source->track.fixes[i].time_us <= picture)
            passed++;
    const int positions = std::atoi(PageEval("positions.length").c_str());
    EXPECT_GE(positions, int(passed * 9 / 10)) << passed << " fixes passed by " << picture << " us";
    EXPECT_LE(positions, int(passed) + 2);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

// A speed between 0.5x and 2x: the quarter speed runs a quarter as fast.
TEST_F(SpeedWindowTest, AQuarterSpeedRunsAQuarterAsFast)
{
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    Menu(ID_PLAYBACK_SPEED_FIRST + 0);
    ASSERT_TRUE(LineShows("播放速度 0.25×")) << Text(IDC_TELEMETRY);
    PumpMessagesFor(300);
    const double pace = Pace(3000);
    EXPECT_GT(pace, 0.1);
    EXPECT_LT(pace, 0.4);
    Screenshot("speed_quarter");
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}
