// `wayloom --export-gpx FILE`: the GPX it writes reads back to the same track
// (through our reader and through exiftool's geotagging), and failures give a
// clear message and a non-zero status.
#include "gps_test_util.h"
#include "gps_track.h"
#include "gpx_export.h"
#include "sidecar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}
#include "tests/support/scratch_folder.h"

using namespace gps_test;

namespace
{

struct Export {
    int status = -1;
    std::string out, err;
};

// The GPX goes to a temporary file, since gps_export_gpx writes to a FILE*, and is read back with
// slurp; err holds the report's text, not a captured stream. Nothing is judged here, so the
// failure tests can use it too.
Export run_export(const std::string& path)
{
    FILE* out = std::tmpfile();
    Export e;
    const ExportReport report = gps_export_gpx(path.c_str(), out);
    e.status = report.status;
    e.out = slurp(out);
    e.err = report_text(report);
    return e;
}

// Reads the clip's track without going through GPX, as the reference to compare an export with. A
// clip that does not open gives an empty track and no error, so callers must check that there are
// fixes.
GpsTrack collect(const std::string& path)
{
    AVFormatContext* fmt = nullptr;
    GpsTrack t;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) == 0) {
        gps_track_collect(path.c_str(), fmt, &t);
        avformat_close_input(&fmt);
    }
    return t;
}

struct RoundTrip {
    const char* file;
    bool utc; // the layout gives dates
};

class GpxRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(GpxRoundTrip, ReadsBackToTheSameTrack)
{
    const std::string path = fixture(GetParam().file);
    const Export e = run_export(path);
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(e.err.empty());
    EXPECT_EQ(e.out.compare(0, 5, "<?xml"), 0);
    EXPECT_NE(e.out.find("version=\"1.1\""), std::string::npos);
    EXPECT_EQ(e.out.find("<desc>") == std::string::npos, GetParam().utc);
    // A time only where the file gives one: none made up from the video's clock.
    EXPECT_EQ(e.out.find("<time>") != std::string::npos, GetParam().utc);
    EXPECT_EQ(e.out.find("<time>1970-"), std::string::npos);

    const GpsTrack original = collect(path);
    GpsTrack back;
    sidecar_parse_gpx(e.out.data(), e.out.size(), 0, &back);
    // Equal sizes make one index valid for both tracks in the loop, and the check after it keeps
    // two empty tracks from passing as a match.
    ASSERT_EQ(back.fixes.size(), original.fixes.size());
    ASSERT_FALSE(back.fixes.empty());
    for (size_t i = 0; i < back.fixes.size(); ++i) {
        EXPECT_NEAR(back.fixes[i].latitude, original.fixes[i].latitude, 1e-7) << i;
        EXPECT_NEAR(back.fixes[i].longitude, original.fixes[i].longitude, 1e-7) << i;
        if (GetParam().utc) { // written to the millisecond
            // Whole-number division drops what lies below a millisecond, so the writer has to cut
            // and not round: 250999 microseconds must come back as 250 ms, and 251 would fail.
            EXPECT_EQ(back.fixes[i].utc_us / 1000, original.fixes[i].utc_us / 1000) << i;
        }
    }
}

TEST_P(GpxRoundTrip, ExiftoolGeotagsFromIt)
{
    if (!have_exiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    if (!GetParam().utc)
        GTEST_SKIP() << "the layout gives no dates: its GPX has no times to geotag by";
    const std::string path = fixture(GetParam().file);
    const Export e = run_export(path);
    ASSERT_EQ(e.status, 0) << e.err;
    const wayloom_test::ScratchFolder scratch("gpx");
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    const std::string gpx = std::string(dir) + "/track.gpx";
    FILE* f = std::fopen(gpx.c_str(), "w");
    std::fwrite(e.out.data(), 1, e.out.size(), f);
    std::fclose(f);
    // Second 50 of the drive.
    const char* when = "2024:03:09 14:30:50Z";
    const std::string xmp = std::string(dir) + "/at50.xmp";
    // The first command has exiftool work out the position at that moment from the GPX and store
    // it in an XMP file; the second prints latitude and longitude as plain signed decimals, one
    // per line. If the first fails, its messages are hidden and the failure shows as sscanf
    // reading fewer than two numbers.
    const std::string out =
        run("exiftool -q -geotag '" + gpx + "' '-geotime=" + when + "' -o '" + xmp +
            "' >/dev/null 2>&1; exiftool -n -s3 -GPSLatitude -GPSLongitude '" + xmp + "'");
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &lat, &lon), 2) << out;
    // Second 50 is entry 500 because the known track holds ten points a second. The 2e-5 degrees
    // allowed are about 2 m of latitude.
    const KnownPoint& k = known_track().at(500);
    EXPECT_NEAR(lat, k.latitude, 2e-5);
    EXPECT_NEAR(lon, k.longitude, 2e-5);
}

// The flag is set by hand for each layout and decides whether times are expected and whether the
// geotagging case is skipped. Googletest takes only letters, digits and underscores in a case's
// name, so the file names, with their dots, go through test_name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, GpxRoundTrip,
    ::testing::Values(RoundTrip{"novatek_1j.mp4", true}, RoundTrip{"gpmf_gps5.mp4", true},
                      RoundTrip{"gpmf_gps9.mp4", true}, RoundTrip{"nmea_box.mp4", true},
                      RoundTrip{"nmea_text.mov", true}, RoundTrip{"sidecar_srt.mp4", false},
                      RoundTrip{"srt_datetime.mp4", true}, RoundTrip{"srt_dateonly.mp4", true},
                      RoundTrip{"gpmf_drone.mp4", true}, RoundTrip{"gpmf_gpri.mp4", false}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return test_name(info.param.file); });

// The status tells the kind of failure: 1 for a file that cannot be read, 2 for a readable clip
// without a track, 3 for output that cannot be written. The first two must also leave the output
// empty.
TEST(GpxExport, FailuresExitNonZeroWithAClearMessage)
{
    const Export missing = run_export(fixture("no_such_clip.mp4"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("no_such_clip.mp4"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    const Export none = run_export(fixture("gps_base.mp4"));
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("has no GPS track"), std::string::npos) << none.err;
    EXPECT_TRUE(none.out.empty());

    // A directory is not a video.
    const Export dir = run_export(std::string(WAYLOOM_FIXTURE_DIR));
    EXPECT_NE(dir.status, 0);
    EXPECT_FALSE(dir.err.empty());

    // /dev/full opens normally and refuses data only when it is really written out. A short GPX
    // can sit in stdio's buffer until a flush, so the exporter has to flush and check before it
    // returns: the fclose here comes after the report is made.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const ExportReport report = gps_export_gpx(fixture("novatek_1j.mp4").c_str(), full);
    std::fclose(full);
    EXPECT_EQ(report.status, 3);
    EXPECT_NE(report_text(report).find("cannot write"), std::string::npos);
}

// The name mixes characters XML needs escaped with bytes it cannot carry: \x01 is not allowed in
// XML 1.0 and \xff never occurs in UTF-8, so each becomes a question mark, while \xc3\xa9 is a
// valid two-byte letter and stays.
TEST(GpxExport, NamesAreEscaped)
{
    GpsTrack t;
    GpsFix f;
    f.latitude = -33.5;
    f.longitude = -70.5;
    t.fixes.push_back(f);
    FILE* out = std::tmpfile();
    ASSERT_EQ(gps_write_gpx(t, "r&d <1>\x01\xff\xc3\xa9.mp4", out), 0);
    const std::string s = slurp(out);
    EXPECT_NE(s.find("<name>r&amp;d &lt;1&gt;??\xc3\xa9.mp4</name>"), std::string::npos) << s;
}

// The richer fields: <ele>, <sat> and our speed/course extension carry what
// the layout gave, and agree with exiftool's GPSAltitude, GPSSpeed (km/h)
// and GPSTrack for the same fixes.
TEST(GpxExport, CarriesAltitudeSpeedAndCourseAsExiftoolReadsThem)
{
    if (!have_exiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    for (const char* name : {"nmea_text.mov", "novatek_1j_f64.mp4"}) {
        const std::string path = fixture(name);
        const Export e = run_export(path);
        ASSERT_EQ(e.status, 0) << e.err;
        EXPECT_NE(e.out.find(std::string("xmlns:wayloom=\"") + kGpxExtensionNamespace + "\""),
                  std::string::npos);
        const std::vector<LatLon> ref = exiftool_fixes(path);
        ASSERT_FALSE(ref.empty());
        size_t pos = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            pos = e.out.find("<trkpt ", pos);
            ASSERT_NE(pos, std::string::npos) << name << " point " << i;
            const size_t end = e.out.find("</trkpt>", pos);
            const std::string pt = e.out.substr(pos, end - pos);
            pos = end;
            // Searches this point's text alone, so an element missing here cannot be taken from
            // the next point. The number begins after the tag's name and its two brackets, 5
            // characters on for ele.
            auto value = [&](const std::string& tag, double* v) {
                const size_t at = pt.find("<" + tag + ">");
                return at != std::string::npos &&
                       std::sscanf(pt.c_str() + at + tag.size() + 2, "%lf", v) == 1;
            };
            double v = 0;
            ASSERT_TRUE(ref[i].has_altitude) << name;
            ASSERT_TRUE(value("ele", &v)) << pt;
            EXPECT_NEAR(v, ref[i].altitude, 1e-3) << name << " point " << i;
            ASSERT_TRUE(ref[i].has_speed) << name;
            ASSERT_TRUE(value("wayloom:speed", &v)) << pt;
            // The GPX holds m/s and exiftool gives km/h, so 10 becomes 36. Two decimals in the GPX
            // would be too few: an error of 0.005 m/s is already 0.018 km/h.
            EXPECT_NEAR(v * 3.6, ref[i].speed, 5e-3) << name << " point " << i;
            ASSERT_TRUE(ref[i].has_track) << name;
            ASSERT_TRUE(value("wayloom:course", &v)) << pt;
            EXPECT_NEAR(v, ref[i].track, 6e-3) << name << " point " << i;
        }
    }
}

} // namespace

TEST(GpxSegments, EveryFixKeptANewSegmentAtEachGap)
{
    GpsTrack track;
    const double norths[] = {0, 10, 5000, 30, 40, 50}; // a spike at 2 s, a gap after 4 s
    const int64_t times[] = {0, 1, 2, 3, 4, 11};
    for (int i = 0; i < 6; ++i) {
        GpsFix f;
        // The norths are metres: a degree of latitude is about 111195 m, so the spike's 5000 m is
        // roughly 0.045 degrees.
        f.latitude = 10 + norths[i] / 111195.0;
        f.longitude = 20;
        f.time_us = times[i] * 1000000;
        track.fixes.push_back(f);
    }
    FILE* out = std::tmpfile();
    ASSERT_EQ(gps_write_gpx(track, "gap", out), 0);
    const std::string s = slurp(out);
    size_t segments = 0, points = 0;
    for (size_t p = s.find("<trkseg>"); p != std::string::npos; p = s.find("<trkseg>", p + 1))
        ++segments;
    for (size_t p = s.find("<trkpt "); p != std::string::npos; p = s.find("<trkpt ", p + 1))
        ++points;
    // The 7 s between the fixes at 4 s and 11 s start a new segment; the one-second steps do not,
    // even across the spike of almost 5 km. The segments therefore hold five points and one.
    EXPECT_EQ(segments, 2u);
    EXPECT_EQ(points, 6u);
    GpsTrack back;
    sidecar_parse_gpx(s.data(), s.size(), 0, &back);
    EXPECT_EQ(back.fixes.size(), 6u);
}
