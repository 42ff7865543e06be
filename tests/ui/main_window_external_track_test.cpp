// A track recorded by another device in the real dialog: "载入轨迹" through
// the menu and its file chooser for a clip without GPS, the engine playing the
// clip with the external fixes as its track (the page's trace and vehicle on
// them, the telemetry line saying whose track it is), and the track files it
// refuses, each with a box or a line naming the file and the reason while the
// clip plays on.
#include "main_window_harness.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "gps/track_cursor.h"
#include "tests/support/phone_track.h"
#include "tests/support/scratch_folder.h"

namespace
{

// The fixture clip starts at 2024-03-09T14:30:00Z by its creation time and
// runs 10 s; the phone's fixes (tests/support/phone_track.h) run from
// 14:29:58 to 14:30:12.
constexpr const char* kClip = "media/no_gps_dated.mp4";
std::string PhoneGpx(int hour)
{
    return wayloom_test::PhoneTrack(wayloom_test::PhoneFormat::kGpx, hour);
}

class ExternalTrackTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        dir = wayloom_test::MakeTempDir();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        wayloom_test::RemoveTree(dir);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    void LoadThroughMenu(const std::string& path)
    {
        seam->QueueFileDialogAnswer(path);
        Menu(ID_LOAD_TRACK);
    }
    int Positions() { return std::atoi(PageEval("positions.length").c_str()); }
    bool Vehicle(double* latitude, double* longitude)
    {
        const std::string text =
            PageEval("positions.length ? positions[positions.length - 1].lat + "
                     "',' + positions[positions.length - 1].lng : ''");
        return std::sscanf(text.c_str(), "%lf,%lf", latitude, longitude) == 2;
    }
    std::string dir;
};

} // namespace

TEST_F(ExternalTrackTest, APhoneGpxLoadedForAClipWithoutGpsIsItsTraceOnTheMap)
{
    OpenThroughMenu(Fixture(kClip));
    ASSERT_TRUE(WaitPlaying("00:00:10"));
    // The camera has no GPS: no track, no trace.
    PumpMessagesFor(500);
    EXPECT_EQ(dlg->CurrentTrack(), nullptr);
    EXPECT_EQ(Positions(), 0);

    LoadThroughMenu(Write("phone.gpx", PhoneGpx(14)));
    ASSERT_EQ(seam->FileDialogs().size(), 2u);
    // The clip starts again with the phone's fixes within its 10 s as its track.
    ASSERT_TRUE(Wait([&] { return dlg->CurrentTrack() != nullptr && Positions() >= 3; }, 15000))
        << Text(IDC_TELEMETRY);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    std::shared_ptr<TrackCursor> track = dlg->CurrentTrack();
    ASSERT_EQ(track->track.fixes.size(), 21u); // 14:30:00.0 to 14:30:10.0
    EXPECT_EQ(track->track.fixes.front().time_us, 0);
    EXPECT_NEAR(track->track.fixes.front().latitude, 48.1004, 1e-7);
    EXPECT_EQ(track->track.fixes.back().time_us, 10000000);
    // The trace lies on the phone's line (latitude and longitude step together),
    // beyond its start by as far as the picture is into the clip.
    double lat = 0, lon = 0;
    ASSERT_TRUE(Vehicle(&lat, &lon));
    // (The page has them as single floats: some millionths of a degree.)
    EXPECT_NEAR(lat - 48.1, lon - 11.5, 1e-5);
    EXPECT_GE(lat, 48.1004 - 1e-5);
    EXPECT_LE(lat, 48.1024 + 1e-5);
    EXPECT_NE(Text(IDC_TELEMETRY).find("phone.gpx"), std::string::npos) << Text(IDC_TELEMETRY);
    EXPECT_TRUE(seam->MessageBoxes().empty());
    Screenshot("external_track_phone_gpx");

    // The menu's GPX export of the clip has the phone's fixes too.
    seam->QueueFileDialogAnswer(dir + "/clip.gpx");
    Menu(ID_EXPORT_GPX);
    std::ifstream in(dir + "/clip.gpx");
    const std::string gpx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t points = 0;
    for (size_t at = gpx.find("<trkpt "); at != std::string::npos; at = gpx.find("<trkpt ", at + 1))
        ++points;
    EXPECT_EQ(points, 21u) << gpx;
    EXPECT_NE(gpx.find("<time>2024-03-09T14:30:10.000Z</time>"), std::string::npos);
}

TEST_F(ExternalTrackTest, TrackFilesItCannotUseAreNamedWithTheReasonWhileTheClipPlaysOn)
{
    mkdir((dir + "/folder.gpx").c_str(), 0755);
    const struct {
        const char* what;
        std::string path;
        const char* reason; // in the box; null: the line says it
    } cases[] = {
        {"a missing file", dir + "/missing.gpx", "no such file"},
        {"a folder", dir + "/folder.gpx", "not a regular file"},
        {"fixes without a time",
         Write("untimed.gpx", "<gpx><trk><trkseg><trkpt lat=\"48.1\" lon=\"11.5\"/>"
                              "</trkseg></trk></gpx>"),
         "no fixes with a time"},
        {"a track of another hour", Write("other_hour.gpx", PhoneGpx(9)), nullptr},
    };
    OpenThroughMenu(Fixture(kClip));
    ASSERT_TRUE(WaitPlaying("00:00:10"));
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 2000));
    size_t boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadThroughMenu(c.path);
        if (c.reason) {
            ASSERT_EQ(seam->MessageBoxes().size(), ++boxes);
            const std::string text = seam->MessageBoxes().back().text;
            EXPECT_NE(text.find(c.path), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(State(), PLAY_STATE_PAUSED);
        } else {
            // Read, but no fix lies within the clip: the clip starts again
            // without a track, and the line says why.
            ASSERT_TRUE(Wait([&] {
                return State() == PLAY_STATE_PLAYING &&
                       Text(IDC_TELEMETRY).find("no fix within") != std::string::npos;
            })) << Text(IDC_TELEMETRY);
            EXPECT_NE(Text(IDC_TELEMETRY).find("other_hour.gpx"), std::string::npos);
            EXPECT_EQ(seam->MessageBoxes().size(), boxes);
        }
        EXPECT_EQ(dlg->CurrentTrack(), nullptr);
    }
}

TEST_F(ExternalTrackTest, ATrackLoadedAfterTheClipStoppedPlaysItAgainWithTheTrack)
{
    OpenThroughMenu(Fixture(kClip));
    ASSERT_TRUE(WaitPlaying("00:00:10"));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    LoadThroughMenu(Write("phone.gpx", PhoneGpx(14)));
    ASSERT_TRUE(Wait([&] { return dlg->CurrentTrack() != nullptr && Positions() >= 1; }, 15000))
        << Text(IDC_TELEMETRY);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    EXPECT_EQ(dlg->CurrentTrack()->track.fixes.size(), 21u);
}

TEST_F(ExternalTrackTest, ATripsClipsEachTakeTheirPieceOfTheTrack)
{
    // Two clips of one drive without GPS, 10 s apart; the phone recorded both.
    const std::string card = dir + "/card";
    mkdir(card.c_str(), 0755);
    int st = std::system(("cp '" + Fixture(kClip) + "' '" + Fixture("media/no_gps_dated_next.mp4") +
                          "' '" + card + "/'")
                             .c_str());
    ASSERT_EQ(st, 0);
    ASSERT_TRUE(Wait([&] { return PageEval("typeof showTripTrack") == "function"; }, 10000));
    dlg->OpenTrip({card});
    ASSERT_TRUE(
        Wait([&] { return State() == PLAY_STATE_PLAYING && dlg->Trip().ClipCount() == 2; }, 10000));
    EXPECT_TRUE(dlg->Trip().TripFixes().empty());
    // The phone's fixes run 14:29:58 to 14:30:22 here: 21 for each clip.
    const std::string text = wayloom_test::PhoneTrack(wayloom_test::PhoneFormat::kGpx, 14, 49);
    LoadThroughMenu(Write("drive.gpx", text));
    ASSERT_TRUE(Wait([&] { return dlg->CurrentTrack() != nullptr; }, 15000)) << Text(IDC_TELEMETRY);
    const std::vector<ClipInfo>& clips = dlg->Trip().Clips();
    ASSERT_EQ(clips.size(), 2u);
    for (const ClipInfo& clip : clips) {
        SCOPED_TRACE(clip.path);
        ASSERT_EQ(clip.track.fixes.size(), 21u);
        EXPECT_EQ(clip.track.fixes.front().time_us, 0);
    }
    EXPECT_EQ(dlg->Trip().TripFixes().size(), 42u);
    // The trip's whole track on the page has them all.
    EXPECT_TRUE(
        Wait([&] { return PageEval("tripLine ? tripLine.getPath().length : -1") == "42"; }, 5000))
        << PageEval("tripLine ? tripLine.getPath().length : -1");
}
