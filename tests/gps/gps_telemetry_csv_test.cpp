// `wayloom --export-csv FILE` against the known drive: a row per picture, the
// position of each picture within 1 m of where the drive was at that moment.
#include "csv_export.h"
#include "gps_track.h"
#include "gps_test_util.h"
#include "track_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}
#include "tests/support/scratch_folder.h"

using namespace gps_test;

namespace
{

// Exports are turned into rows of fields and held against positions, times and fix numbers known
// beforehand. The tests on clips go through run_csv, which keeps the exit status, the header, the
// rows and the error text of one export. One test builds its track by hand and calls the writer
// directly, so that the text can be compared byte for byte. The last test also reads the track
// through gps_track_read, to see that the trace and the export both leave a spike out.
struct Csv {
    int status = -1;
    std::vector<std::vector<std::string>> rows; // without the header
    std::string header, err;
};

// The export goes to a temporary file that slurp reads and closes, so `out` must not be touched
// after that call.
Csv run_csv(const std::string& path)
{
    FILE* out = std::tmpfile();
    Csv c;
    const ExportReport report = gps_export_csv(path.c_str(), out);
    c.status = report.status;
    std::istringstream in(slurp(out));
    c.err = report_text(report);
    std::string line;
    std::getline(in, c.header);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream ls(line);
        while (std::getline(ls, field, ','))
            fields.push_back(field);
        // getline yields no field after a final comma. A row such as "1,5.000000,,,,,,," would
        // come out with 8 fields instead of 9 without this.
        if (!line.empty() && line.back() == ',')
            fields.push_back("");
        c.rows.push_back(fields);
    }
    return c;
}

class CsvAgainstKnownDrive : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(CsvAgainstKnownDrive, EveryPictureWithinOneMetre)
{
    const Csv c = run_csv(fixture(GetParam()));
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.header, kTelemetryCsvHeader);
    const auto& known = known_track();
    // The loop uses one index for both tables, so a different number of rows has to stop the test
    // here.
    ASSERT_EQ(c.rows.size(), known.size()); // 10 pictures a second, as the drive
    size_t compared = 0;
    double worst = 0;
    for (size_t n = 0; n < c.rows.size(); ++n) {
        const auto& r = c.rows[n];
        ASSERT_EQ(r.size(), 9u) << n;
        EXPECT_EQ(std::stoul(r[0]), n);
        const double t = std::stod(r[1]);
        EXPECT_NEAR(t, n * 0.1, 1e-3) << n;
        if (r[3].empty() || !known[n].valid)
            continue;
        const double d =
            gps_distance_m(std::stod(r[3]), std::stod(r[4]), known[n].latitude, known[n].longitude);
        worst = std::max(worst, d);
        EXPECT_LT(d, 1.0) << "picture " << n << " at " << r[1] << " s";
        // "nan" and "inf" both contain one of these letters, while an empty field passes. The
        // check starts at field 3, after the UTC text.
        for (size_t k = 3; k < 9; ++k)
            EXPECT_EQ(r[k].find_first_of("naif"), std::string::npos) << n << ": " << r[k];
        ++compared;
    }
    // Rows without a position are skipped above, so this keeps an export of mostly empty positions
    // from passing. Of 300 pictures more than 270 must have been compared.
    EXPECT_GT(compared, known.size() * 9 / 10);
    std::printf("%zu pictures compared, worst %.3f m\n", compared, worst);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CsvAgainstKnownDrive,
                         ::testing::Values("novatek_1b.mp4", "novatek_bframes.mp4", "gpmf_gps5.mp4",
                                           "nmea_tx3g.mp4", "camm6.mp4"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so "camm6.mp4" becomes "camm6_mp4".
                             return test_name(i.param);
                         });

TEST(CsvExport, RowsOverTheOutageAndWithoutTrack)
{
    const Csv c = run_csv(fixture("novatek_1b.mp4"));
    ASSERT_EQ(c.status, 0);
    // 1 Hz fixes with UTC, speed, course and altitude; the picture at 19.5 s
    // lies between the fixes of 19 s and 22 s (20 and 21 s are void).
    const auto& r = c.rows.at(195);
    EXPECT_EQ(r[2], "2024-03-09T14:30:19.500Z");
    EXPECT_FALSE(r[5].empty());
    EXPECT_FALSE(r[6].empty());
    EXPECT_FALSE(r[7].empty());
    // The matched fix is the nearer one: 19 s is 0.5 s away, 22 s is 2.5 s away.
    EXPECT_EQ(r[8], "19");

    // A clip without a track gives 2 and a file that can't be opened gives 1; both messages must
    // name the file.
    const Csv none = run_csv(fixture("gps_base.mp4"));
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("gps_base.mp4"), std::string::npos);
    const Csv missing = run_csv(fixture("no_such_file.mp4"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no_such_file.mp4"), std::string::npos);
}

TEST(CsvExport, EmptyFieldsFarFromEveryFix)
{
    TelemetryTrack track;
    GpsTrack fixes;
    GpsFix a, b;
    // Both fixes share one place, so a position in the middle row could only come from bridging
    // the 10 s between them.
    a.latitude = b.latitude = 1;
    a.longitude = b.longitude = 2;
    a.time_us = 0;
    b.time_us = 10000000;
    fixes.fixes = {a, b};
    gps_telemetry_build(fixes, 0, &track);
    FILE* out = std::tmpfile();
    ASSERT_EQ(gps_write_telemetry_csv(track, {0, 5000000, 10000000}, out), 0);
    const std::string s = slurp(out);
    // The picture at 5 s is 5 s from either fix and keeps its row with just number and time, so
    // there is still one row per picture.
    EXPECT_EQ(s, std::string(kTelemetryCsvHeader) + "\n0,0.000000,,1.0000000,2.0000000,,,,0\n"
                                                    "1,5.000000,,,,,,,\n"
                                                    "2,10.000000,,1.0000000,2.0000000,,,,1\n");
}

TEST(TraceSpikes, LeftOutOfTheTraceAndTheTelemetryKeptInTheGpx)
{
    // A copy of the clip without a track and a GPX beside it: 10 fixes a
    // second apart going north, the fifth 5 km away.
    const wayloom_test::ScratchFolder scratch("spike");
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    const std::string clip = std::string(dir) + "/spike.mp4";
    ASSERT_EQ(std::system(("cp '" + fixture("gps_base.mp4") + "' '" + clip + "'").c_str()), 0);
    FILE* gpx = std::fopen((std::string(dir) + "/spike.gpx").c_str(), "w");
    ASSERT_NE(gpx, nullptr);
    std::fprintf(gpx, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><trkseg>\n");
    for (int s = 0; s < 10; ++s)
        std::fprintf(gpx,
                     "<trkpt lat=\"%.6f\" lon=\"20\"><time>2024-03-09T14:30:%02dZ</time></trkpt>\n",
                     s == 4 ? 10.05 : 10 + s * 0.0001, s);
    std::fprintf(gpx, "</trkseg></trk></gpx>\n");
    // The text may still sit in the stream's buffer until it is closed, so this has to come before
    // the track is read.
    std::fclose(gpx);

    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(avformat_open_input(&fmt, clip.c_str(), nullptr, nullptr), 0);
    GpsPoint* points = nullptr;
    int32_t count = 0;
    gps_track_read(clip.c_str(), fmt, &points, &count);
    avformat_close_input(&fmt);
    // Ten fixes were written and the spike is gone. The limit of 10.01 below lies between the
    // highest regular latitude, 10.0009, and the spike's 10.05.
    ASSERT_EQ(count, 9);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_LT(points[i].latitude, 10.01f) << i;
    // The array belongs to the caller and is released with free; it is still used after the format
    // context was closed.
    std::free(points);

    const Csv c = run_csv(clip);
    ASSERT_EQ(c.status, 0) << c.err;
    for (const auto& r : c.rows)
        if (r.size() == 9 && !r[8].empty()) {
            // Fix numbers count from 0 and include the spike, so "4" would mean that a picture was
            // matched to it.
            EXPECT_NE(r[8], "4") << "frame " << r[0];
        }
}
