// Tracks recorded by a phone or a logger: the CSV forms they write, GPX and
// NMEA with their UTC, files that are no track, and the piece of a long
// track that belongs to one clip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gps/external_track.h"
#include "tests/support/scratch_folder.h"

namespace
{

// 2024-05-01T08:12:33Z
constexpr int64_t kT0 = 1714551153LL * 1000000;

// One folder serves the whole run: it is made on the first call and shared by the tests here, so
// two files given the same name would overwrite each other.
std::string scratch(const char* name)
{
    static const wayloom_test::ScratchFolder dir("external");
    return dir / name;
}

// Written in binary and by the text's length, so \r\n line ends and NUL bytes reach the reader
// unchanged.
std::string write(const char* name, const std::string& text)
{
    const std::string path = scratch(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// The second_ fields describe the fix at index 1; where a case has fixes, the first is expected at
// kT0. A speed of -1 or an altitude of -2000 means the value must be reported as absent, not as
// zero.
struct CsvCase {
    const char* what;
    const char* text;
    size_t fixes;
    int64_t second_utc_us;
    float second_speed_mps;  // < 0: no speed
    float second_altitude_m; // < -1000: no altitude
};

TEST(ExternalTrack, TheCsvFormsOfPhonesAndLoggersGiveFixesWithUtc)
{
    // The expected values follow from the rows: 1714551153250 ms is 250 ms after kT0, hence 250000
    // microseconds, and 72 km/h is 20 m/s. In the case with faulty rows only the first and last of
    // five survive, as latitude 95 is out of range, so the second fix lies 3 s after the first.
    const CsvCase cases[] = {
        {"comma, ISO times, m/s",
         "time,lat,lon,speed,ele\n"
         "2024-05-01T08:12:33Z,39.9,116.3,10.0,50\n"
         "2024-05-01T08:12:34.500Z,39.9001,116.3001,12.5,51\n",
         2, kT0 + 1500000, 12.5f, 51},
        {"semicolon, UNIX seconds, km/h, columns in another order",
         "Longitude;Latitude;Timestamp;Speed_kmh\n"
         "116.3;39.9;1714551153;36\n"
         "116.3001;39.9001;1714551154;72\n",
         2, kT0 + 1000000, 20, -2000},
        {"tab, UNIX milliseconds, quoted header, a comment and a blank line",
         "# exported by a logger\n\"timestamp\"\t\"latitude\"\t\"longitude\"\n\n"
         "1714551153000\t39.9\t116.3\n1714551153250\t39.9\t116.3\r\n",
         2, kT0 + 250000, -1, -2000},
        {"the program's own per-picture CSV (rows without a fix are left out)",
         "frame,time_s,utc,latitude,longitude,speed_mps,course_deg,altitude_m,fix_index\n"
         "0,0.000000,2024-05-01T08:12:33.000Z,39.9000000,116.3000000,5.00,90.0,40.0,0\n"
         "1,0.040000,,,,,,,\n"
         "2,0.080000,2024-05-01T08:12:34.000Z,39.9000100,116.3000100,6.00,91.0,41.0,1\n",
         2, kT0 + 1000000, 6, 41},
        {"rows without a time or position, and one out of range",
         "time,lat,lon\n2024-05-01T08:12:33Z,39.9,116.3\nsoon,39.9,116.3\n"
         "2024-05-01T08:12:34Z,,116.3\n2024-05-01T08:12:35Z,95,116.3\n"
         "2024-05-01T08:12:36Z,39.9,116.3\n",
         2, kT0 + 3000000, -1, -2000},
        {"no time column", "lat,lon\n39.9,116.3\n", 0, 0, -1, -2000},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.what);
        GpsTrack t;
        external_track_parse_csv(c.text, std::strlen(c.text), &t);
        ASSERT_EQ(t.fixes.size(), c.fixes);
        // A file without usable times must say so in its issues. The checks below read fixes 0 and
        // 1, which do not exist here.
        if (c.fixes < 2) {
            EXPECT_FALSE(t.issues.empty());
            continue;
        }
        EXPECT_EQ(t.fixes[0].utc_us, kT0);
        EXPECT_TRUE(t.fixes[1].has_utc);
        EXPECT_EQ(t.fixes[1].utc_us, c.second_utc_us);
        const GpsMotion& m = gps_track_motion(t, 1);
        EXPECT_EQ(m.has_speed, c.second_speed_mps >= 0);
        if (c.second_speed_mps >= 0) {
            EXPECT_NEAR(m.speed_mps, c.second_speed_mps, 1e-4);
        }
        EXPECT_EQ(m.has_altitude, c.second_altitude_m > -1000);
        if (m.has_altitude) {
            EXPECT_FLOAT_EQ(m.altitude_m, c.second_altitude_m);
        }
    }
}

TEST(ExternalTrack, FilesAreReadByWhatTheyHoldAndRefusedWithAReason)
{
    GpsTrack t;
    std::string error;
    const std::string gpx =
        write("phone.gpx",
              "<?xml version=\"1.0\"?><gpx><trk><trkseg>"
              "<trkpt lat=\"39.9\" lon=\"116.3\"><ele>48.5</ele><time>2024-05-01T08:12:34Z</time>"
              "<extensions><wayloom:speed>7.25</wayloom:speed></extensions></trkpt>"
              "<trkpt lat=\"39.91\" lon=\"116.31\"><time>2024-05-01T08:12:33Z</time></trkpt>"
              "<trkpt lat=\"39.92\" lon=\"116.32\"></trkpt>"
              "</trkseg></trk></gpx>");
    ASSERT_TRUE(external_track_read(gpx.c_str(), &t, &error)) << error;
    ASSERT_EQ(t.fixes.size(), 2u) << "the point without a time is left out";
    EXPECT_EQ(t.fixes[0].utc_us, kT0) << "sorted by time";
    EXPECT_EQ(t.fixes[0].time_us, kT0);
    EXPECT_FALSE(t.issues.empty()) << "the point left out is said";
    // Index 1 is the file's first point: sorting put it behind the earlier one, and its altitude
    // and speed had to move with it. The other point has no <ele>, so index 0 must show no
    // altitude.
    const GpsMotion& later = gps_track_motion(t, 1);
    EXPECT_TRUE(later.has_altitude && later.has_speed) << "<ele> and the speed are read";
    EXPECT_FLOAT_EQ(later.altitude_m, 48.5f);
    EXPECT_FLOAT_EQ(later.speed_mps, 7.25f);
    EXPECT_FALSE(gps_track_motion(t, 0).has_altitude);

    // NMEA writes degrees and minutes in one number: 3954.0000 is 39 + 54/60 = 39.9. The date is
    // the field 010524, 1 May 2024, which with 081233 gives kT0.
    const std::string nmea =
        write("logger.txt", "$GPRMC,081233.00,A,3954.0000,N,11618.0000,E,10.0,90.0,010524,,*00\n"
                            "$GPRMC,081234.00,A,3954.0100,N,11618.0100,E,10.0,90.0,010524,,*00\n");
    t = GpsTrack();
    ASSERT_TRUE(external_track_read(nmea.c_str(), &t, &error)) << error;
    ASSERT_EQ(t.fixes.size(), 2u);
    EXPECT_EQ(t.fixes[1].utc_us, kT0 + 1000000);
    EXPECT_NEAR(t.fixes[0].latitude, 39.9, 1e-9);

    // Opening a FIFO for reading normally waits for a writer, so the reader must look at the
    // file's type first; otherwise this test would hang and not fail.
    const std::string fifo = scratch("track.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Building the table also writes its files. The junk text needs its length given, because a
    // literal that starts with a NUL byte would otherwise make an empty string.
    const struct {
        std::string path;
        const char* error;
    } bad[] = {
        {scratch("missing.gpx"), "no such file"},
        {fifo, "not a regular file"},
        {"/tmp", "not a regular file"},
        {write("no_times.gpx", "<gpx><trkpt lat=\"1\" lon=\"2\"></trkpt></gpx>"),
         "no fixes with a time"},
        {write("empty.csv", ""), "no fixes with a time"},
        {write("junk.csv", std::string("\x00\x01\xff", 3)), "no fixes with a time"},
    };
    // Track and error are reset for each file, so a message left by the one before cannot pass for
    // this one's.
    for (const auto& b : bad) {
        t = GpsTrack();
        error.clear();
        EXPECT_FALSE(external_track_read(b.path.c_str(), &t, &error)) << b.path;
        EXPECT_EQ(error, b.error) << b.path;
    }
}

TEST(ExternalTrack, AClipGetsTheFixesOfItsOwnMinutesOnItsPictureClock)
{
    // An hour of fixes, one a second; a clip of 60 s starting 600.5 s in.
    GpsTrack day;
    for (int i = 0; i < 3600; i++) {
        GpsSample s;
        s.latitude = 39.9 + i * 1e-5;
        s.longitude = 116.3;
        s.utc_us = kT0 + i * 1000000LL;
        s.time_us = s.utc_us;
        s.has_utc = true;
        // The speed grows by 0.01 m/s per fix, so after the cut it still tells which second a fix
        // came from.
        gps_fix_set_motion(&s, true, i * 0.01, false, 0);
        gps_fix_add(&day, s);
    }
    day.source = "GPX";
    GpsTrack clip;
    // The clip covers 600.5 s to 660.5 s of the track, which holds the fixes of 601 to 660 s, 60
    // in all. Each time_us becomes the distance from the clip's start, 0.5 s for the first and
    // 59.5 s for the last, while utc_us stays as it was. The half second keeps fixes off both
    // edges.
    external_track_for_clip(day, kT0 + 600500000, 60000000, &clip);
    ASSERT_EQ(clip.fixes.size(), 60u);
    EXPECT_EQ(clip.fixes[0].time_us, 500000) << "the fix of 601 s is 0.5 s into the clip";
    EXPECT_EQ(clip.fixes[0].utc_us, kT0 + 601000000);
    EXPECT_EQ(clip.fixes.back().time_us, 59500000);
    EXPECT_NEAR(gps_track_motion(clip, 0).speed_mps, 6.01, 1e-4);
    EXPECT_EQ(clip.source, "GPX");

    GpsTrack none;
    // The last fix lies 3599 s in and this clip starts at 7200 s, so the nearest fix must not be
    // borrowed.
    external_track_for_clip(day, kT0 + 7200LL * 1000000, 60000000, &none);
    EXPECT_TRUE(none.fixes.empty()) << "a clip after the track's end";
}

} // namespace
