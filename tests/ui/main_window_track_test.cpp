// The clip's track in the real dialog: read once per clip (a trip's clip plays
// the track its probe read), and the map's vehicle and the telemetry line
// following the picture's time wherever the time goes: a seek while paused (a
// key, a button, the seek bar) and the waves and spectrum views, read from the
// real page and the real line.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "bitmap_slider.h"
#include "gps/track_cursor.h"
#include "gps/track_rules.h"
#include "tests/support/scratch_folder.h"

namespace
{

class TrackTest : public MainWindowTest
{
  protected:
    bool WaitMapPage()
    {
        return Wait([&] { return dlg->Page().IsBound() && PageEval("typeof map") == "object"; },
                    10000);
    }
    int Positions() { return std::atoi(PageEval("positions.length").c_str()); }
    // Where the vehicle stands: the last point the trace drew.
    bool Vehicle(double* latitude, double* longitude)
    {
        const std::string text =
            PageEval("positions.length ? positions[positions.length - 1].lat + "
                     "',' + positions[positions.length - 1].lng : ''");
        return std::sscanf(text.c_str(), "%lf,%lf", latitude, longitude) == 2;
    }
    // Metres from the vehicle to where the clip's track puts the picture on
    // screen (what the telemetry line shows); a large number when either is
    // unknown.
    double VehicleFromPicture()
    {
        double lat = 0, lon = 0;
        std::shared_ptr<TrackCursor> track = dlg->CurrentTrack();
        if (!track || !Vehicle(&lat, &lon))
            return 1e9;
        const Telemetry here = track_cursor_sample(*track, dlg->PictureTimeUs());
        return here.valid ? gps_distance_m(lat, lon, here.latitude, here.longitude) : 1e9;
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(150);
    }
    int ElapsedSeconds()
    {
        int h = 0, m = 0, s = 0;
        std::sscanf(Text(IDC_ELAPSED).c_str(), "%d:%d:%d", &h, &m, &s);
        return h * 3600 + m * 60 + s;
    }
};

} // namespace

TEST_F(TrackTest, ASeekWhilePausedMovesTheVehicleToThePictureShown)
{
    ASSERT_TRUE(WaitMapPage());
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4")); // 1 Hz, east at about 16 m/s
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Positions() >= 2 && dlg->CurrentTrack() != nullptr; }, 8000));
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 2000));
    PumpMessagesFor(300);
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);

    struct Step {
        const char* how;
        std::function<void()> seek;
        int64_t picture_us; // the picture it lands on: no fix within 20 ms of it
    };
    const Step steps[] = {
        {"a click on the seek bar",
         [&] {
             dlg->Slider().SetPos(45250);
             dlg->SendMessage(WM_SLIDER_MOVED, IDC_SEEK_BAR, 45250);
         },
         45300000},
        {"the key", [&] { Key("Right"); }, 50300000},
        {"the button", [&] { Click(IDC_FAST_FORWARD); }, 55300000},
    };
    const std::shared_ptr<TrackCursor> track = dlg->CurrentTrack();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        TraceFix near;
        ASSERT_FALSE(track_cursor_trace_fix(*track, step.picture_us, &near))
            << "a picture the trace's own rule matches no fix to";
        step.seek();
        ASSERT_TRUE(Wait([&] { return dlg->PictureTimeUs() == step.picture_us; }, 8000))
            << dlg->PictureTimeUs();
        EXPECT_TRUE(Wait([&] { return VehicleFromPicture() < 1.0; }, 5000))
            << VehicleFromPicture() << " m from where the line puts the picture";
        EXPECT_EQ(State(), PLAY_STATE_PAUSED);
    }
    Screenshot("vehicle_after_paused_seek");

    // Played on, the trace goes on from there with the file's fixes.
    const int before = Positions();
    Click(IDC_PLAY);
    EXPECT_TRUE(Wait([&] { return Positions() >= before + 2; }, 8000));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

TEST_F(TrackTest, InTheWavesAndSpectrumViewsTheMapAndTheLineFollowTheTime)
{
    // A 10 s clip with sound and a track beside it going east at 10 m/s, a fix
    // every half second (5 ms after a picture).
    const std::string dir = wayloom_test::MakeTempDir();
    const std::string clip = dir + "/drive.mp4";
    ASSERT_EQ(
        std::system(("cp '" + Fixture("media/h264_aac_gop8s.mp4") + "' '" + clip + "'").c_str()),
        0);
    {
        std::ofstream srt(dir + "/drive.srt");
        for (int j = 0; j < 20; ++j) {
            const int ms = 5 + 500 * j;
            char cue[200];
            std::snprintf(
                cue, sizeof cue,
                "%d\n00:00:%02d,%03d --> 00:00:%02d,%03d\nGPS (%.7f, -33.4372000, 36)\n\n", j + 1,
                ms / 1000, ms % 1000, ms / 1000, ms % 1000 + 1,
                -70.6506 + ms * 10.0 / 1000 / (111195.0 * std::cos(33.4372 * M_PI / 180)));
            srt << cue;
        }
    }
    ASSERT_TRUE(WaitMapPage());
    OpenThroughMenu(clip);
    ASSERT_TRUE(WaitPlaying("00:00:10"));
    ASSERT_TRUE(Wait([&] { return Positions() >= 2; }, 8000));
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);
    for (const char* view : {"e", "r"}) {
        SCOPED_TRACE(view);
        Key(view);
        PumpMessagesFor(200);
        const int points = Positions();
        const std::string line = Text(IDC_TELEMETRY);
        const int from = ElapsedSeconds();
        ASSERT_TRUE(Wait([&] { return ElapsedSeconds() >= from + 2; }, 8000)) << "the time runs";
        // A fix every half second: three more take a second and a half of
        // play, and the label moving on by two may mean only one; wait for them.
        EXPECT_TRUE(Wait([&] { return Positions() >= points + 3; }, 4000))
            << "the trace follows the time: " << Positions() << " after " << points;
        EXPECT_NE(Text(IDC_TELEMETRY), line) << "the line follows the time";
        EXPECT_LT(VehicleFromPicture(), 30.0) << "the vehicle is where the picture is";
        Screenshot(std::string("follow_in_view_") + view);
    }
    Key("w");
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    wayloom_test::RemoveTree(dir);
}

TEST_F(TrackTest, AClipOfATripPlaysTheTrackItsProbeRead)
{
    ASSERT_TRUE(WaitMapPage());
    dlg->OpenTrip({std::string(WAYLOOM_FIXTURE_DIR) + "/trip/card"});
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING && dlg->CurrentTrack(); }, 10000));
    const ClipInfo* clip = nullptr;
    for (const ClipInfo& c : dlg->Trip().Clips())
        if (c.path == dlg->play_path)
            clip = &c;
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->cursor, nullptr);
    // The same object: the engine took it instead of reading the file again.
    EXPECT_EQ(dlg->CurrentTrack(), clip->cursor);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}
