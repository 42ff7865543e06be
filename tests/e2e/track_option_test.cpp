// `wayloom --track FILE` with the exports, as a user runs them from a shell:
// a phone's track (GPX, NMEA or CSV) for a clip without GPS, matched by UTC
// against the clip's creation time, read back from the GPX and the CSV with
// its times; the camera's clock read as local time when UTC misses; and the
// track files it cannot use, each named with the reason, status 1, for
// --export-accel too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/phone_track.h"
#include "tests/support/shell_output.h"
#include "tests/support/scratch_folder.h"

namespace
{

using wayloom_test::PhoneFormat;

// No GPS; created 2024-03-09T14:30:00Z; 10 s of 25 pictures a second.
const std::string kClip = std::string(WAYLOOM_FIXTURE_DIR) + "/media/no_gps_dated.mp4";
constexpr int kClipFixes = 21; // 14:30:00.0 to 14:30:10.0, every 0.5 s
constexpr int kFirstInClip = 4;

struct Outcome {
    int status = 0;
    std::string out, err;
};

class TrackOption : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = wayloom_test::MakeScratchFolder("track");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { wayloom_test::RemoveTree(dir); }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    }
    // The program with `words`, no display, standard input closed; `env` in front.
    Outcome Wayloom(const std::string& words, const std::string& env = "")
    {
        Outcome run;
        const std::string err = dir + "/stderr.txt";
        run.out =
            wayloom_test::ShellOutput("env -u DISPLAY " + env + " timeout 60 '" + WAYLOOM_PROGRAM +
                                          "' " + words + " </dev/null 2>'" + err + "'",
                                      &run.status);
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        run.err = text.str();
        return run;
    }
    std::string dir;
};

std::vector<std::string> Lines(const std::string& text, const std::string& containing)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(containing) != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::string Utc(int hour, int k)
{
    const double t = wayloom_test::PhoneSecond(hour, k);
    char text[40];
    std::snprintf(text, sizeof text, "2024-03-09T%02d:%02d:%06.3fZ", static_cast<int>(t / 3600),
                  static_cast<int>(std::fmod(t, 3600) / 60), std::fmod(t, 60.0));
    return text;
}

} // namespace

// The GPX holds the fixes within the clip with their own UTC, whichever of the
// three forms the phone wrote.
TEST_F(TrackOption, TheGpxExportHoldsThePhonesFixesWithinTheClip)
{
    const struct {
        const char* name;
        PhoneFormat format;
    } forms[] = {{"phone.gpx", PhoneFormat::kGpx},
                 {"phone.nmea", PhoneFormat::kNmea},
                 {"phone.csv", PhoneFormat::kCsv}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string track = Write(form.name, wayloom_test::PhoneTrack(form.format, 14));
        const Outcome run = Wayloom("--track '" + track + "' --export-gpx '" + kClip + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> points = Lines(run.out, "<trkpt ");
        ASSERT_EQ(points.size(), static_cast<size_t>(kClipFixes)) << run.out;
        for (int i = 0; i < kClipFixes; ++i) {
            const int k = kFirstInClip + i;
            double lat = 0, lon = 0;
            ASSERT_EQ(std::sscanf(points[i].c_str(), " <trkpt lat=\"%lf\" lon=\"%lf\"", &lat, &lon),
                      2)
                << points[i];
            EXPECT_NEAR(lat, wayloom_test::PhoneLatitude(k), 1e-6) << points[i];
            EXPECT_NEAR(lon, wayloom_test::PhoneLongitude(k), 1e-6) << points[i];
            EXPECT_NE(points[i].find("<time>" + Utc(14, k) + "</time>"), std::string::npos)
                << points[i];
        }
        // Standard error says what was matched and how the camera's clock was read.
        EXPECT_NE(run.err.find(track + ": 21 fixes for " + kClip +
                               ", its start 2024-03-09T14:30:00.000Z (the camera's clock read as "
                               "UTC)\n"),
                  std::string::npos)
            << run.err;
    }
}

// One CSV row per picture: the picture's UTC from the clip's start, the
// position interpolated between the phone's fixes.
TEST_F(TrackOption, TheCsvExportHasThePhonesTrackAtEachPicture)
{
    const std::string track = Write("phone.gpx", wayloom_test::PhoneTrack(PhoneFormat::kGpx, 14));
    const Outcome run = Wayloom("--track '" + track + "' --export-csv '" + kClip + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream in(run.out);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header,
              "frame,time_s,utc,latitude,longitude,speed_mps,course_deg,altitude_m,fix_index");
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    ASSERT_EQ(rows.size(), 250u);
    const struct {
        size_t frame;
        const char* utc;
        double latitude;
    } checks[] = {
        {0, "2024-03-09T14:30:00.000Z", 48.1004},
        {25, "2024-03-09T14:30:01.000Z", 48.1006},
        {37, "2024-03-09T14:30:01.480Z", 48.100696},
        {249, "2024-03-09T14:30:09.960Z", 48.102392},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(rows[c.frame]);
        unsigned frame = 0;
        double time_s = 0, lat = 0, lon = 0;
        char utc[40] = {0};
        ASSERT_EQ(std::sscanf(rows[c.frame].c_str(), "%u,%lf,%39[^,],%lf,%lf", &frame, &time_s, utc,
                              &lat, &lon),
                  5);
        EXPECT_EQ(frame, c.frame);
        EXPECT_STREQ(utc, c.utc);
        EXPECT_NEAR(lat, c.latitude, 2e-7);
        EXPECT_NEAR(lon - 11.5, lat - 48.1, 2e-7);
    }
}

// A camera that writes its local time as UTC: the stamp read as UTC meets no
// fix, read as the machine's local time (one hour east here) it does.
TEST_F(TrackOption, ACameraClockOnLocalTimeIsReadAsLocalTime)
{
    const std::string track = Write("phone.gpx", wayloom_test::PhoneTrack(PhoneFormat::kGpx, 13));
    const Outcome run = Wayloom("--track '" + track + "' --export-gpx '" + kClip + "'", "TZ=CET-1");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> points = Lines(run.out, "<trkpt ");
    ASSERT_EQ(points.size(), static_cast<size_t>(kClipFixes));
    EXPECT_NE(points.front().find(Utc(13, kFirstInClip)), std::string::npos) << points.front();
    EXPECT_NE(run.err.find("its start 2024-03-09T13:30:00.000Z (the camera's clock read as local "
                           "time)"),
              std::string::npos)
        << run.err;
    // In UTC the same track misses the clip.
    EXPECT_EQ(Wayloom("--track '" + track + "' --export-gpx '" + kClip + "'", "TZ=UTC").status, 1);
}

// The clips of a trip each take their piece of the track.
TEST_F(TrackOption, ATripsClipsEachTakeTheirPiece)
{
    const std::string track = Write("phone.gpx", wayloom_test::PhoneTrack(PhoneFormat::kGpx, 14));
    const Outcome run =
        Wayloom("--track '" + track + "' --export-gpx '" + kClip + "' '" + kClip + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out, "<trkseg>").size(), 2u) << run.out;
    EXPECT_EQ(Lines(run.out, "<trkpt ").size(), 2u * kClipFixes);
}

// What cannot be used is named with the reason on standard error, status 1,
// nothing on standard output, at once (a FIFO is never opened for reading).
TEST_F(TrackOption, TrackFilesItCannotUseAreNamedWithTheReason)
{
    mkdir((dir + "/folder.gpx").c_str(), 0755);
    int st = 0;
    wayloom_test::ShellOutput("mkfifo '" + dir + "/fifo.gpx'", &st);
    ASSERT_EQ(st, 0);
    const std::string no_start = std::string(WAYLOOM_FIXTURE_DIR) + "/media/h264_only_25.mp4";
    const std::string untimed = Write("untimed.gpx", "<gpx><trk><trkseg><trkpt lat=\"48.1\" "
                                                     "lon=\"11.5\"/></trkseg></trk></gpx>\n");
    const std::string other_hour =
        Write("other_hour.gpx", wayloom_test::PhoneTrack(PhoneFormat::kGpx, 9));
    const std::string phone = Write("phone.gpx", wayloom_test::PhoneTrack(PhoneFormat::kGpx, 14));
    const struct {
        const char* what;
        std::string track, clip;
        std::string line; // on standard error
    } cases[] = {
        {"a missing file", dir + "/missing.gpx", kClip, dir + "/missing.gpx: no such file"},
        {"a folder", dir + "/folder.gpx", kClip, dir + "/folder.gpx: not a regular file"},
        {"a FIFO", dir + "/fifo.gpx", kClip, dir + "/fifo.gpx: not a regular file"},
        {"no fix with a time", untimed, kClip, untimed + ": no fixes with a time"},
        {"no fix within the clip", other_hour, kClip,
         other_hour + ": no fix within " + kClip +
             " (it starts 2024-03-09T14:30:00.000Z and runs 10.0 s; the track runs "
             "2024-03-09T09:29:58.000Z to 2024-03-09T09:30:12.000Z)"},
        {"a clip without a start time", phone, no_start,
         phone + ": no fix within " + no_start +
             " (the clip gives no start time: no creation time, no time in its name)"},
    };
    for (const char* command : {"--export-gpx", "--export-csv", "--export-accel"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + ": " + c.what);
            const Outcome run =
                Wayloom("--track '" + c.track + "' " + command + " '" + c.clip + "'", "TZ=UTC");
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find("wayloom: " + c.line + "\n"), std::string::npos) << run.err;
        }
    }
    // --export-accel matches the track as the others do; the readings stay
    // the camera's own, which this clip has none of.
    const Outcome accel = Wayloom("--track '" + phone + "' --export-accel '" + kClip + "'");
    EXPECT_EQ(accel.status, 1);
    EXPECT_NE(accel.err.find("wayloom: " + phone + ": 21 fixes for " + kClip), std::string::npos)
        << accel.err;
    EXPECT_NE(accel.err.find("wayloom: " + kClip + " has no accelerometer data\n"),
              std::string::npos)
        << accel.err;
    // --track without its file is a misuse, and so is a command it does not
    // apply to (the track would go unused).
    EXPECT_EQ(Wayloom("--track").status, 2);
    const Outcome console = Wayloom("--track '" + phone + "' --console '" + kClip + "'");
    EXPECT_EQ(console.status, 2);
    EXPECT_EQ(console.err.rfind("wayloom: --track does not apply to --console\n", 0), 0u)
        << console.err;
}
