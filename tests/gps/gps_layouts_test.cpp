// Every GPS layout on its fixture, through the same open the engine and the
// track loader use: the points agree with exiftool (or, for what exiftool does
// not read, with the drive the fixture was written from), come in time order,
// and land on the pictures' presentation clock.
#include "demuxer.h"
#include "gps_test_util.h"
#include "gps_track.h"
#include "tests/support/proc_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace gps_test;

namespace
{

enum class Reader { exiftool, known };

struct Layout {
    const char* file;
    Reader reader;
    int expected;                   // fixes: 180 s at 1 Hz minus the 2 s outage, etc.
    int64_t written_at_us;          // the fixture stores the position of second t at t + this
    int rate_hz;                    // fixes per second in the fixture
    double speed_unit = 1 / 3.6;    // m/s per unit of exiftool's GPSSpeed (km/h; m/s for GPMF)
    bool raw = false;               // exiftool reports the fixes as GPS*Raw tags (with -u)
    int lat_sign = 1, lon_sign = 1; // the fixture mirrors the drive into these hemispheres
    bool exiftool_skips = false;    // exiftool reads only every other record (a fault of its own)
};

constexpr double kKph = 1 / 3.6;

const Layout kLayouts[] = {
    {"novatek_1j.mp4", Reader::exiftool, 178, 0, 1},
    {"novatek_1j_f64.mp4", Reader::exiftool, 178, 0, 1},
    {"novatek_1c.mp4", Reader::exiftool, 178, 0, 1},
    {"novatek_1b.mp4", Reader::exiftool, 178, 0, 1},
    {"novatek_interleaved.mp4", Reader::exiftool, 178, 0, 1},
    {"novatek_scan.mp4", Reader::exiftool, 28, 0, 1},
    {"novatek_bframes.mp4", Reader::exiftool, 178, 0, 1},
    {"nmea_box.mp4", Reader::exiftool, 178, 300000, 1},
    {"nmea_text.mov", Reader::exiftool, 178, 0, 1},
    {"nmea_text_bframes.mov", Reader::exiftool, 178, 0, 1},
    {"nmea_tx3g.mp4", Reader::known, 178, 0, 1},
    {"nmea_data.mov", Reader::known, 178, 0, 1},
    {"gpmf_gps5.mp4", Reader::exiftool, 890, 0, 5, 1.0},
    {"gpmf_gps9.mp4", Reader::known, 890, 0, 5},
    {"gpmf_gpri.mp4", Reader::exiftool, 890, 0, 5, 1.0, true},
    {"gpmf_glpi.mp4", Reader::exiftool, 890, 0, 5, 1.0},
    // Each fix twice (GPRI and GLPI): one series, as exiftool reads it.
    {"gpmf_drone.mp4", Reader::exiftool, 890, 0, 5, 1.0},
    {"gpmd_kingslim.mp4", Reader::exiftool, 178, 0, 1, kKph, false, 1, -1},
    {"gpmd_fmas.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, 1},
    {"gpmd_enciphered.mp4", Reader::exiftool, 178, 0, 1},
    {"text_roadhawk.mov", Reader::exiftool, 178, 0, 1, kKph, false, -1, 1},
    {"text_mini0806.mov", Reader::exiftool, 178, 0, 1, kKph, false, 1, -1},
    {"text_g.mov", Reader::exiftool, 178, 0, 1, kKph, false, -1, -1},
    {"text_rmc.mov", Reader::exiftool, 178, 0, 1},
    {"text_drone.mov", Reader::exiftool, 178, 0, 1, kKph, false, -1, 1},
    {"text_pndm.mov", Reader::exiftool, 178, 0, 1, kKph, false, -1, -1},
    {"text_shifted.mov", Reader::exiftool, 178, 0, 1},
    {"camm5.mp4", Reader::exiftool, 178, 0, 1},
    {"camm6.mp4", Reader::exiftool, 178, 0, 1},
    {"camm_text.mp4", Reader::exiftool, 178, 0, 1},
    // freeGPS variants listed by an index, then index-less ones found by the scan.
    {"freegps_encrypted.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, 1},
    {"freegps_a119_local.mp4", Reader::exiftool, 178, 0, 1},
    {"freegps_akaso.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, -1},
    {"freegps_plus16.mp4", Reader::exiftool, 178, 0, 1},
    {"freegps_f7n.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, -1},
    {"freegps_s1.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, 1},
    {"freegps_track.mp4", Reader::exiftool, 178, 0, 1},
    {"freegps_type2.mp4", Reader::exiftool, 28, 0, 1},
    {"freegps_type3b.mp4", Reader::exiftool, 28, 0, 1, kKph, false, -1, 1},
    {"freegps_ring.mp4", Reader::exiftool, 28, 0, 1},
    {"freegps_512g.mp4", Reader::exiftool, 28, 0, 1, kKph, false, 1, -1},
    {"freegps_type2_floats.mp4", Reader::exiftool, 28, 0, 1, kKph, false, -1, -1},
    {"freegps_innovv.mp4", Reader::exiftool, 28, 0, 1, kKph, false, 1, -1},
    {"freegps_doubles.mp4", Reader::exiftool, 28, 0, 1, kKph, false, -1, 1},
    {"gps0_plain.mp4", Reader::exiftool, 178, 0, 1},
    {"gps0_enciphered.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, 1, true},
    {"kenwood_udta.mp4", Reader::exiftool, 178, 0, 1, kKph, false, 1, -1},
    {"udat_nmea.mp4", Reader::exiftool, 178, 0, 1},
    {"udat_bracketed.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, 1},
    {"riff_trailer.mp4", Reader::exiftool, 178, 0, 1, kKph, false, -1, -1},
    {"ttad.mp4", Reader::exiftool, 178, 0, 1},
    {"garmin_uuid.mp4", Reader::exiftool, 178, 0, 1, 1609.344 / 3600, false, -1, 1},
    {"insta360.mp4", Reader::exiftool, 178, 0, 1, kKph, false, 1, -1},
    // A phone's fixed location: one point, where the drive starts.
    {"phone_xyz.mp4", Reader::exiftool, 1, 0, 1, kKph, false, -1, 1},
    {"phone_mdta.mov", Reader::exiftool, 1, 0, 1, kKph, false, 1, -1},
    {"phone_loci.mp4", Reader::exiftool, 1, 0, 1, kKph, false, -1, -1},
    {"sidecar_nmea.mp4", Reader::known, 178, 0, 1},
    {"sidecar_gpx.mp4", Reader::known, 178, 0, 1},
    {"sidecar_srt.mp4", Reader::known, 178, 0, 1},
    {"pitta_20240309_143000_NF.mp4", Reader::known, 178, 0, 1},
    {"pitta_20240309_143000_NR.mp4", Reader::known, 178, 0, 1},
    {"srt_nospace.mp4", Reader::known, 178, 0, 1},
    {"srt_latfirst.mp4", Reader::known, 178, 0, 1},
    {"srt_keys.mp4", Reader::known, 178, 0, 1},
    {"srt_dateonly.mp4", Reader::known, 178, 0, 1},
    {"srt_datetime.mp4", Reader::known, 178, 0, 1},
    // Every minute's last cue ends at second 60.
    {"srt_minute_end.mp4", Reader::known, 178, 0, 1},
};

// Presentation times of the file's pictures, in microseconds.
std::vector<int64_t> picture_times(const std::string& path)
{
    std::vector<int64_t> out;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return out;
    const int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* pkt = av_packet_alloc();
    while (v >= 0 && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == v && pkt->pts != AV_NOPTS_VALUE)
            out.push_back(
                av_rescale_q(pkt->pts, fmt->streams[v]->time_base, AVRational{1, 1000000}));
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    std::sort(out.begin(), out.end());
    return out;
}

// The display's rule: the first point within 20 000 us of the picture.
const GpsPoint* match(const DemuxerContext* ctx, int64_t picture_us)
{
    for (int32_t i = 0; i < ctx->gps_point_count; ++i)
        if (std::llabs(ctx->gps_points[i].time_us - picture_us) <= 20000)
            return &ctx->gps_points[i];
    return nullptr;
}

class GpsLayout : public ::testing::TestWithParam<Layout>
{
  protected:
    void SetUp() override
    {
        path_ = fixture(GetParam().file);
        ASSERT_EQ(demuxer_open(&ctx_, path_.c_str(), nullptr, nullptr), 0) << path_;
    }
    void TearDown() override
    {
        demuxer_close(&ctx_);
        EXPECT_EQ(ctx_, nullptr);
    }
    std::string path_;
    DemuxerContext* ctx_ = nullptr;
};

TEST_P(GpsLayout, AttachesTheTrackInTimeOrderBeforeTheOpenReturns)
{
    ASSERT_EQ(ctx_->gps_point_count, GetParam().expected);
    ASSERT_NE(ctx_->gps_points, nullptr);
    for (int32_t i = 1; i < ctx_->gps_point_count; ++i)
        ASSERT_LE(ctx_->gps_points[i - 1].time_us, ctx_->gps_points[i].time_us) << "record " << i;
}

TEST_P(GpsLayout, AgreesWithTheIndependentReader)
{
    const Layout& l = GetParam();
    if (l.reader == Reader::exiftool) {
        if (!have_exiftool())
            GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
        const std::vector<LatLon> ref = exiftool_fixes(path_, l.raw);
        if (l.exiftool_skips) {
            // Its points are ours, in order, every other one.
            ASSERT_NEAR(double(ref.size()), ctx_->gps_point_count / 2.0, 1.0);
            int32_t k = 0;
            for (size_t i = 0; i < ref.size(); ++i, ++k) {
                while (k < ctx_->gps_point_count &&
                       (std::fabs(ctx_->gps_points[k].latitude - ref[i].latitude) > 2e-5 ||
                        std::fabs(ctx_->gps_points[k].longitude - ref[i].longitude) > 2e-5))
                    ++k;
                ASSERT_LT(k, ctx_->gps_point_count) << "exiftool's fix " << i << " is not ours";
            }
        } else {
            ASSERT_EQ(int(ref.size()), ctx_->gps_point_count)
                << "exiftool found another number of fixes";
            for (size_t i = 0; i < ref.size(); ++i) {
                EXPECT_NEAR(ctx_->gps_points[i].latitude, ref[i].latitude, 2e-5) << "fix " << i;
                EXPECT_NEAR(ctx_->gps_points[i].longitude, ref[i].longitude, 2e-5) << "fix " << i;
            }
        }
    }
    // Every layout: the point at time t is where the drive was at t, which
    // checks the time stamps as well as the coordinates.
    const auto& known = known_track();
    ASSERT_FALSE(known.empty()) << "known_track.csv missing";
    for (int32_t i = 0; i < ctx_->gps_point_count; ++i) {
        const GpsPoint& p = ctx_->gps_points[i];
        const long k = std::lround(double(p.time_us - l.written_at_us) / 100000.0);
        ASSERT_GE(k, 0);
        ASSERT_LT(size_t(k), known.size());
        EXPECT_TRUE(known[size_t(k)].valid) << "void fix kept at " << p.time_us;
        EXPECT_NEAR(p.latitude, l.lat_sign * known[size_t(k)].latitude, 2e-5)
            << "at " << p.time_us << " us";
        EXPECT_NEAR(p.longitude, l.lon_sign * known[size_t(k)].longitude, 2e-5)
            << "at " << p.time_us << " us";
    }
}

TEST_P(GpsLayout, PicturesAtTheFixTimesFindTheirPoints)
{
    const std::vector<int64_t> pictures = picture_times(path_);
    ASSERT_FALSE(pictures.empty());
    int matched = 0;
    for (int32_t i = 0; i < ctx_->gps_point_count; ++i) {
        const GpsPoint& p = ctx_->gps_points[i];
        // The picture nearest to the fix.
        auto it = std::lower_bound(pictures.begin(), pictures.end(), p.time_us);
        int64_t best = INT64_MAX;
        if (it != pictures.end())
            best = *it;
        if (it != pictures.begin() &&
            std::llabs(*(it - 1) - p.time_us) < std::llabs(best - p.time_us))
            best = *(it - 1);
        ASSERT_LE(std::llabs(best - p.time_us), 20000) << "no picture shows fix " << i;
        EXPECT_EQ(match(ctx_, best), &p) << "picture at " << best << " us finds another point";
        ++matched;
    }
    EXPECT_EQ(matched, GetParam().expected);
}

// Speed, course and altitude, where exiftool reports them, are what we keep
// for the GPX export (in double precision, before any narrowing).
TEST_P(GpsLayout, SpeedCourseAndAltitudeAgreeWithExiftool)
{
    const Layout& l = GetParam();
    if (l.reader != Reader::exiftool || l.exiftool_skips)
        GTEST_SKIP() << "exiftool does not read this layout (or not every record of it)";
    if (!have_exiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    GpsTrack track;
    gps_track_collect(path_.c_str(), nullptr, &track);
    const std::vector<LatLon> ref = exiftool_fixes(path_, l.raw);
    if (track.fixes.size() != ref.size()) {
        // Track layouts need the demuxer: read through the open instead.
        AVFormatContext* fmt = nullptr;
        ASSERT_EQ(avformat_open_input(&fmt, path_.c_str(), nullptr, nullptr), 0);
        gps_track_collect(path_.c_str(), fmt, &track);
        avformat_close_input(&fmt);
    }
    ASSERT_EQ(track.fixes.size(), ref.size());
    int compared = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        const GpsMotion& f = gps_track_motion(track, i);
        if (ref[i].has_speed) {
            ASSERT_TRUE(f.has_speed) << "fix " << i;
            EXPECT_NEAR(f.speed_mps, ref[i].speed * l.speed_unit, 2e-3 + 1e-6 * f.speed_mps)
                << "fix " << i;
            ++compared;
        }
        if (ref[i].has_track) {
            ASSERT_TRUE(f.has_course) << "fix " << i;
            const double d = std::fmod(std::fabs(f.course_deg - ref[i].track), 360.0);
            EXPECT_LT(std::min(d, 360.0 - d), 1e-3)
                << "fix " << i << ": " << f.course_deg << " vs " << ref[i].track;
        }
        if (ref[i].has_altitude) {
            ASSERT_TRUE(f.has_altitude) << "fix " << i;
            EXPECT_NEAR(f.altitude_m, ref[i].altitude, 1e-3 + 1e-6 * std::fabs(ref[i].altitude))
                << "fix " << i;
        }
    }
    RecordProperty("speeds_compared", compared);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GpsLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return test_name(info.param.file);
                         });

TEST(GpsOpen, FileWithoutTrackHasNoPoints)
{
    DemuxerContext* ctx = nullptr;
    ASSERT_EQ(demuxer_open(&ctx, fixture("gps_base.mp4").c_str(), nullptr, nullptr), 0);
    EXPECT_LT(ctx->gps_point_count, 1);
    demuxer_close(&ctx);
}

TEST(GpsOpen, MissingFileFailsAndFreesTheContext)
{
    DemuxerContext* ctx = nullptr;
    EXPECT_LT(demuxer_open(&ctx, fixture("no_such_file.mp4").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(ctx, nullptr);
    demuxer_close(&ctx); // null is fine
}

} // namespace

namespace
{

// exiftool reads .gpx and .nmea logs only for geotagging: ask it where the
// drive was at a few UTC times and compare with our point at the same video
// time (the sidecar's first fix is at the video's start, 14:30:00Z).
TEST(GpsSidecar, ExiftoolGeotagAgreesWithOurPoints)
{
    if (!have_exiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    for (const char* name : {"sidecar_gpx", "sidecar_nmea"}) {
        const std::string video = fixture(std::string(name) + ".mp4");
        const std::string side = fixture(std::string(name) + (name[8] == 'g' ? ".gpx" : ".nmea"));
        DemuxerContext* ctx = nullptr;
        ASSERT_EQ(demuxer_open(&ctx, video.c_str(), nullptr, nullptr), 0);
        for (int second : {37, 121}) {
            const GpsPoint* p = match(ctx, int64_t(second) * 1000000);
            ASSERT_NE(p, nullptr) << name << " at " << second;
            char when[64];
            std::snprintf(when, sizeof when, "2024:03:09 14:%02d:%02dZ", 30 + second / 60,
                          second % 60);
            const std::string xmp = fixture(std::string("geotag_") + name + ".xmp");
            std::remove(xmp.c_str());
            const std::string out =
                run("exiftool -q -geotag '" + side + "' '-geotime=" + when + "' -o '" + xmp +
                    "' >/dev/null 2>&1; exiftool -n -s3 -GPSLatitude -GPSLongitude '" + xmp + "'");
            std::remove(xmp.c_str());
            double lat = 0, lon = 0;
            ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &lat, &lon), 2) << name << ": " << out;
            EXPECT_NEAR(p->latitude, lat, 2e-5) << name << " at " << second;
            EXPECT_NEAR(p->longitude, lon, 2e-5) << name << " at " << second;
        }
        demuxer_close(&ctx);
    }
}

} // namespace

namespace
{

// With the index, only the boxes' headers, the index and the blocks are read;
// without it the media data is scanned.
TEST(GpsOpen, TheIndexSparesReadingTheMediaData)
{
    const long long before = wayloom_test::process_bytes_read();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/io";
    GpsTrack indexed, scanned;
    gps_track_collect(fixture("novatek_interleaved.mp4").c_str(), nullptr, &indexed);
    const long long with_index = wayloom_test::process_bytes_read() - before;
    gps_track_collect(fixture("novatek_scan.mp4").c_str(), nullptr, &scanned);
    const long long without = wayloom_test::process_bytes_read() - before - with_index;
    EXPECT_EQ(indexed.fixes.size(), 178u);
    EXPECT_EQ(scanned.fixes.size(), 28u);
    EXPECT_LT(with_index, 178 * 256 + 16 * 1024) << "read " << with_index << " bytes";
    EXPECT_GT(without, 1000 * 1000) << "the scan should have read the media data";
}

} // namespace

namespace
{

// Before the narrowing to 32-bit records, our fixes match exiftool's to the
// digits it prints: the ddmm conversion is done in double, from the f64
// copies where the record has them.
TEST(GpsPrecision, DoublesMatchExiftool)
{
    if (!have_exiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    for (const char* name : {"novatek_1j.mp4", "novatek_1j_f64.mp4", "nmea_box.mp4"}) {
        GpsTrack track;
        gps_track_collect(fixture(name).c_str(), nullptr, &track);
        const std::vector<LatLon> ref = exiftool_fixes(fixture(name));
        ASSERT_EQ(ref.size(), track.fixes.size()) << name;
        for (size_t i = 0; i < ref.size(); ++i) {
            EXPECT_NEAR(track.fixes[i].latitude, ref[i].latitude, 1e-9) << name << " fix " << i;
            EXPECT_NEAR(track.fixes[i].longitude, ref[i].longitude, 1e-9) << name << " fix " << i;
        }
    }
}

} // namespace
