// Dash cams that record transport streams keep their track in PES packets of
// a PID the program map does not list: each layout's fixture read as the
// program reads a clip, fix for fix and reading for reading against exiftool
// (which needs -ee3 for such PIDs), each fix on its picture's time; and
// packets cut short or of no known kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gps/gps_track.h"
#include "gps/ts_private.h"
#include "media/media_open.h"
#include "tests/gps/gps_test_util.h"

using namespace gps_test;

namespace
{

// Both lists run in document order, so entry k lines up with entry k of the track under test. They
// are kept apart because a layout may give more accelerometer readings than fixes.
struct Reading {
    std::vector<std::array<double, 3>> fixes; // latitude, longitude, speed (km/h)
    std::vector<std::array<double, 3>> accel;
};

// What exiftool -ee3 reports, in document order (it lists each tag's values
// of every document before the next tag's, so they are put back by document).
Reading Exiftool(const std::string& path)
{
    // With -n the values come as bare numbers that a stream can read, -a keeps repeated tags, and
    // -G3 puts the "[DocN]" in front that the loop below sorts by.
    const std::string out = run("exiftool -ee3 -n -G3 -a -s -GPSLatitude -GPSLongitude -GPSSpeed "
                                "-Accelerometer '" +
                                path + "' 2>/dev/null");
    struct Doc {
        std::vector<double> lat, lon, speed;
        std::vector<std::array<double, 3>> accel;
    };
    // Keyed by number rather than text, so document 10 comes after document 2 when the map is
    // walked.
    std::map<int, Doc> docs;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(" : ");
        if (colon == std::string::npos || line.compare(0, 4, "[Doc") != 0)
            continue;
        // atoi stops at the bracket: "[Doc12]" gives 12.
        Doc& d = docs[std::atoi(line.c_str() + 4)];
        std::string text = line.substr(colon + 3);
        for (char& c : text)
            if (c == ',')
                c = ' '; // some layouts' readings are listed with commas
        std::istringstream value(text);
        double v = 0;
        // The spaces around the name keep a longer tag such as GPSSpeedRef from matching. The
        // value is read only once the name fits, so a line for a later branch still has its stream
        // unread.
        if (line.find(" GPSLatitude ") != std::string::npos && value >> v) {
            d.lat.push_back(v);
        } else if (line.find(" GPSLongitude ") != std::string::npos && value >> v) {
            d.lon.push_back(v);
        } else if (line.find(" GPSSpeed ") != std::string::npos && value >> v) {
            d.speed.push_back(v);
        } else if (line.find(" Accelerometer ") != std::string::npos) {
            std::array<double, 3> a = {0, 0, 0};
            value >> a[0] >> a[1] >> a[2];
            d.accel.push_back(a);
        }
    }
    Reading r;
    for (const auto& [n, d] : docs) {
        // A fix needs both coordinates; a missing speed counts as 0 and doesn't drop the fix.
        for (size_t i = 0; i < d.lat.size() && i < d.lon.size(); ++i)
            r.fixes.push_back({d.lat[i], d.lon[i], i < d.speed.size() ? d.speed[i] : 0});
        r.accel.insert(r.accel.end(), d.accel.begin(), d.accel.end());
    }
    return r;
}

struct Opened {
    GpsTrack track;
    // Stays 0 when the clip has no video stream.
    int64_t video_start_us = 0;
};

Opened Collect(const std::string& path)
{
    Opened o;
    AVFormatContext* format = nullptr;
    EXPECT_EQ(media_open_input(&format, path.c_str(), nullptr, nullptr), 0) << path;
    // ASSERT can't be used in a function that returns a value, so a failed open is recorded above
    // and an empty track goes back.
    if (!format)
        return o;
    avformat_find_stream_info(format, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            o.video_start_us = av_rescale_q(s->start_time, s->time_base, {1, 1000000});
    }
    // The collector is handed the open context, so closing has to wait until it is done.
    gps_track_collect(path.c_str(), format, &o.track);
    avformat_close_input(&format);
    return o;
}

struct Layout {
    const char* file;
    size_t readings_per_fix;
};

class TsLayout : public ::testing::TestWithParam<Layout>
{
};

} // namespace

TEST_P(TsLayout, AgreesWithExiftoolFixForFixOnThePicturesClock)
{
    const std::string path = fixture(GetParam().file);
    const Opened ours = Collect(path);
    EXPECT_EQ(ours.track.source, "ts-private");
    ASSERT_EQ(ours.track.fixes.size(), 60u);
    // Fixes must fall on whole seconds from the first picture, to the microsecond: with a start of
    // 1400000, fix 3 belongs at 4400000.
    for (size_t k = 0; k < ours.track.fixes.size(); ++k)
        ASSERT_EQ(ours.track.fixes[k].time_us, ours.video_start_us + int64_t(k) * 1000000) << k;
    ASSERT_EQ(ours.track.accel.size(), 60u * GetParam().readings_per_fix);
    // The counts and times above are checked even without exiftool; only the comparison of values
    // is skipped.
    if (!have_exiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const Reading ref = Exiftool(path);
    // Fatal on a mismatch, since the loop indexes both lists by k.
    ASSERT_EQ(ref.fixes.size(), ours.track.fixes.size());
    for (size_t k = 0; k < ref.fixes.size(); ++k) {
        const GpsFix& f = ours.track.fixes[k];
        EXPECT_NEAR(f.latitude, ref.fixes[k][0], 2e-6) << k;
        EXPECT_NEAR(f.longitude, ref.fixes[k][1], 2e-6) << k;
        // The track holds metres per second and exiftool lists km/h, hence the 3.6.
        EXPECT_NEAR(gps_track_motion(ours.track, k).speed_mps * 3.6, ref.fixes[k][2], 0.01) << k;
    }
    ASSERT_EQ(ref.accel.size(), ours.track.accel.size());
    for (size_t i = 0; i < ref.accel.size(); ++i) {
        const AccelSample& a = ours.track.accel[i];
        EXPECT_NEAR(a.x_g, ref.accel[i][0], 1e-5) << i;
        EXPECT_NEAR(a.y_g, ref.accel[i][1], 1e-5) << i;
        EXPECT_NEAR(a.z_g, ref.accel[i][2], 1e-5) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TsLayout,
                         ::testing::Values(Layout{"ts_novatek.ts", 1}, Layout{"ts_innovv.ts", 1},
                                           Layout{"ts_gpsinfo.ts", 2}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             // gtest takes only letters, digits and underscores in these names, so
                             // the file name with its dot can't be used as it is.
                             return test_name(info.param.file);
                         });

TEST(TsPrivate, DamagedPacketsGiveIssuesNotFixes)
{
    const std::string record(32, 'A');
    // Payloads holding NUL bytes are built with an explicit length, as a plain literal would end
    // at the first one. The impossible date still yields its position, so that case expects one
    // fix.
    const struct {
        const char* what;
        std::string payload;
        size_t fixes;
    } cases[] = {
        {"unknown kind", std::string(100, '\x55'), 0},
        {"freeGPS record cut at its letters", std::string(24, '\0') + "ANE", 0},
        {"32-byte record cut short", std::string("ANE\0", 4) + std::string(10, '\0'), 0},
        {"GPSINFO without a position", "$GPSINFO,0x0004,2024.03.09 14:30:00,,,1,2,3\r", 0},
        {"GPSINFO with a date that is none",
         "$GPSINFO,0x1,2024.13.45 99:00:00,3326.2,7039.0,1,2,3\r", 1},
        {"GSNRINFO short of an axis", "$GSNRINFO,0.1,0.2\r", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GpsTrack t;
        ts_private_decode(reinterpret_cast<const uint8_t*>(c.payload.data()), c.payload.size(), 0,
                          1000000, &t);
        EXPECT_EQ(t.fixes.size(), c.fixes);
        if (c.fixes == 0) {
            // Without a fix, something must still be left behind: an issue, or accelerometer
            // readings.
            EXPECT_FALSE(t.issues.empty() && t.accel.empty());
        }
        // A position kept despite its bad date must not claim a UTC time.
        for (const GpsFix& f : t.fixes)
            EXPECT_FALSE(f.has_utc);
    }
}

TEST(TsPrivate, OnlyTransportStreamsAreScanned)
{
    // Sync bytes go at 0, 188 and 376 in ts, and at 4, 196 and 388 in m2ts, whose packets carry
    // four bytes in front.
    std::vector<uint8_t> ts(188 * 3, 0), m2ts(192 * 3, 0), other(600, 0x47);
    for (int i = 0; i < 3; ++i) {
        ts[size_t(i) * 188] = 0x47;
        m2ts[4 + size_t(i) * 192] = 0x47;
    }
    // The buffer is 0x47 throughout, so clearing 188 and 196 takes away the second sync byte of
    // either spacing.
    other[188] = 0;
    other[192 + 4] = 0;
    EXPECT_TRUE(ts_private_is_stream(ts.data(), ts.size()));
    EXPECT_TRUE(ts_private_is_stream(m2ts.data(), m2ts.size()));
    EXPECT_FALSE(ts_private_is_stream(other.data(), other.size()));
    // 300 bytes reach the sync bytes at 0 and 188 but not the one at 376, and that is too little
    // to accept.
    EXPECT_FALSE(ts_private_is_stream(ts.data(), 300));
}
