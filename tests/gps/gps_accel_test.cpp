// The accelerometer readings of every layout that carries them, through the
// same open the engine uses: they agree with exiftool reading for reading,
// lie on the video's clock where the known signal says, and export as CSV.
#include "accel_export.h"
#include "demuxer.h"
#include "gps_test_util.h"
#include "track_cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace gps_test;

namespace
{

using Axes = std::array<double, 3>;

// Every reading exiftool gives as `tag` with `-ee -n`, in document order
// (each document may hold several readings of three axes).
std::vector<Axes> exiftool_accel(const std::string& path, const std::string& tag, size_t group = 3)
{
    const std::string out = run("exiftool -ee -n -j -G3 -a -b -" + tag + " '" + path + "'");
    std::vector<Axes> readings;
    // A value is a string of numbers, or an array of them ([x,y,z]).
    const std::string key = ":" + tag + "\": ";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at)) {
        at += key.size();
        const char open = out[at];
        const size_t end = out.find(open == '[' ? ']' : '"', at + 1);
        std::string text = out.substr(at + 1, end - at - 1);
        for (char& c : text)
            if (c == ',' || c == '"')
                c = ' '; // exiftool quotes some numbers of an array
        std::istringstream values(text);
        std::vector<double> numbers;
        for (double x; values >> x;)
            numbers.push_back(x);
        for (size_t i = 0; i + group <= numbers.size(); i += group)
            readings.push_back(Axes{numbers[i], numbers[i + 1], numbers[i + 2]});
        at = end;
    }
    return readings;
}

// The signal the fixtures were written from, at 20 Hz: index round(t * 20).
const std::vector<Axes>& known_accel()
{
    static const std::vector<Axes> signal = [] {
        std::vector<Axes> out;
        std::ifstream in(fixture("known_accel.csv"));
        std::string line;
        while (std::getline(in, line)) {
            double t;
            Axes a;
            if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &t, &a[0], &a[1], &a[2]) == 4)
                out.push_back(a);
        }
        return out;
    }();
    return signal;
}

struct AccelLayout {
    const char* file;
    const char* tag;   // exiftool's tag, or null where exiftool does not read the file
    double unit;       // exiftool's unit in g (1 / 9.80665 for m/s²)
    int expected;      // readings
    double resolution; // the layout's step, in g
    bool known = true; // holds the known signal (else values of its own, as stored)
    size_t group = 3;  // values exiftool gives per reading (x, y, z and maybe more)
};

constexpr double kMps2 = 1 / kStandardGravity;

const AccelLayout kAccelLayouts[] = {
    {"gpmf_accl.mp4", "Accelerometer", kMps2, 3600, 1 / (418 * kStandardGravity)},
    {"camm3.mp4", "Acceleration", kMps2, 1800, 1e-6},
    {"accel_3gf_box.mp4", "Accelerometer", 1, 1800, 0.1},
    // The sidecar: exiftool reads no bare .3gf file.
    {"pitta_20240309_143000_NF.mp4", nullptr, 1, 1800, 0.1},
    // freeGPS variants: listed by an index, then found by the mdat scan.
    {"freegps_encrypted.mp4", "Accelerometer", 1, 178, 0.01},
    {"novatek_1b.mp4", "Accelerometer", 1, 178, 1 / 256.0},
    {"novatek_1c.mp4", "Accelerometer", 1, 178, 1 / 256.0},
    {"freegps_a119_local.mp4", "Accelerometer", 1, 178, 1 / 256.0},
    {"freegps_s1.mp4", "Accelerometer", 1, 178, 0.001},
    {"freegps_type2.mp4", "Accelerometer", 1, 28, 0.001},
    {"freegps_type2_floats.mp4", "Accelerometer", 1, 28, 0.001},
    {"freegps_doubles.mp4", "Accelerometer", 1, 28, 0.001},
    {"freegps_innovv.mp4", "Accelerometer", 1, 28, 1, false},
    // Beside 'gps0': a box of time-less records, and the RIFF trailer's chunk.
    {"gsen_box.mp4", "Accelerometer", 1, 900, 1 / 16.0},
    {"gsen_trailer.mp4", "Accelerometer", 1, 1800, 1 / 24.0},
    // Boxes and trailers of other cameras.
    {"kenwood_udta.mp4", "Accelerometer", 1, 890, 0.001},
    {"ttad.mp4", "Accelerometer", 1, 1620, 0.001},
    {"insta360.mp4", "Accelerometer", 1, 1800, 0.001},
    // exiftool gives the bracketed 'udat' record's values as they stand.
    {"udat_bracketed.mp4", "Accelerometer", 0.01, 890, 0.01},
    // Text forms in a 'text' track or under the camm sample entry: "X..Y..Z..G.."
    // (the fourth value the magnitude), and the Mini 0806 form in m/s².
    {"text_roadhawk.mov", "Accelerometer", 1, 178, 1e-4, true, 4},
    {"camm_text.mp4", "Accelerometer", 1, 180, 1e-4, true, 4},
    {"text_mini0806.mov", "Accelerometer", kMps2, 178, 0.01 / kStandardGravity},
    // Accelerometer lines beside the "$G:" form and beside NMEA lines.
    {"text_g_gs.mov", "Accelerometer", 1, 178, 0.001},
    {"nmea_gsensor.mov", "Accelerometer", 1, 178, 0.001},
    // Dash cams' own records under a 'gpmd' sample entry.
    {"gpmd_kingslim.mp4", "Accelerometer", 1, 178, 1e-6},
    {"gpmd_fmas.mp4", "Accelerometer", 1, 178, 1e-6},
    // The enciphered text record: exiftool gives its values as they stand; in
    // 'gps0' it reads only every other record (its own fault), so there the
    // known signal alone is the check.
    {"gpmd_enciphered.mp4", "Accelerometer", 0.01, 900, 0.01},
    {"gps0_enciphered.mp4", nullptr, 1, 900, 0.01},
    {"text_enciphered.mov", "Accelerometer", 0.01, 890, 0.01},
    {"text_enciphered_sky.mov", "Accelerometer", 0.01, 178, 0.01},
    {"freegps_encrypted_far.mp4", "Accelerometer", 1, 178, 0.01},
};

class AccelLayoutTest : public ::testing::TestWithParam<AccelLayout>
{
  protected:
    void SetUp() override
    {
        path_ = fixture(GetParam().file);
        ASSERT_EQ(demuxer_open(&ctx_, path_.c_str(), nullptr, nullptr), 0) << path_;
    }
    void TearDown() override { demuxer_close(&ctx_); }
    std::string path_;
    DemuxerContext* ctx_ = nullptr;
};

TEST_P(AccelLayoutTest, AttachesTheReadingsInTimeOrder)
{
    ASSERT_EQ(ctx_->accel_sample_count, GetParam().expected);
    ASSERT_NE(ctx_->accel_samples, nullptr);
    for (int32_t i = 1; i < ctx_->accel_sample_count; ++i)
        ASSERT_LE(ctx_->accel_samples[i - 1].time_s, ctx_->accel_samples[i].time_s) << i;
}

TEST_P(AccelLayoutTest, AgreesWithExiftoolReadingForReading)
{
    const AccelLayout& l = GetParam();
    if (!l.tag)
        GTEST_SKIP() << "exiftool does not read this layout's file";
    if (!have_exiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const std::vector<Axes> ref = exiftool_accel(path_, l.tag, l.group);
    ASSERT_EQ(int(ref.size()), ctx_->accel_sample_count) << "exiftool found another number";
    for (size_t i = 0; i < ref.size(); ++i) {
        const AccelSample& a = ctx_->accel_samples[i];
        const double ours[3] = {a.x_g, a.y_g, a.z_g};
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(ours[k], ref[i][size_t(k)] * l.unit, 1e-5)
                << "reading " << i << " axis " << k;
    }
}

// The reading at time t is the signal at t: checks the clock as well.
TEST_P(AccelLayoutTest, ReadingsLieOnTheVideosClock)
{
    if (!GetParam().known)
        GTEST_SKIP() << "the fixture holds the layout's own values, not the known signal";
    const auto& known = known_accel();
    ASSERT_FALSE(known.empty()) << "known_accel.csv missing";
    const double tolerance = GetParam().resolution / 2 + 1e-5;
    for (int32_t i = 0; i < ctx_->accel_sample_count; ++i) {
        const AccelSample& a = ctx_->accel_samples[i];
        const long k = std::lround(a.time_s * 20);
        ASSERT_NEAR(a.time_s * 20, double(k), 1e-6) << "reading " << i << " off the 20 Hz grid";
        ASSERT_GE(k, 0);
        ASSERT_LT(size_t(k), known.size());
        EXPECT_NEAR(a.x_g, known[size_t(k)][0], tolerance) << "at " << a.time_s << " s";
        EXPECT_NEAR(a.y_g, known[size_t(k)][1], tolerance) << "at " << a.time_s << " s";
        EXPECT_NEAR(a.z_g, known[size_t(k)][2], tolerance) << "at " << a.time_s << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AccelLayoutTest, ::testing::ValuesIn(kAccelLayouts),
                         [](const ::testing::TestParamInfo<AccelLayout>& info) {
                             return test_name(info.param.file);
                         });

// The clip's track cursor holds the readings the demuxer attaches, also when
// the cursor comes from before the open (a trip's probe); a file without a
// fix has no cursor and still its readings.
TEST(AccelCursor, HoldsTheReadingsTheDemuxerAttaches)
{
    // A box layout, so that a probe without the demuxer reads it too.
    const std::string path = fixture("accel_3gf_box.mp4");
    DemuxerContext* ctx = nullptr;
    ASSERT_EQ(demuxer_open(&ctx, path.c_str(), nullptr, nullptr), 0);
    ASSERT_NE(ctx->track, nullptr);
    ASSERT_EQ(ctx->track->accel.size(), size_t(ctx->accel_sample_count));
    const std::vector<AccelSample> held = ctx->track->accel;
    demuxer_close(&ctx);

    DemuxerContext* given = demuxer_alloc();
    ASSERT_NE(given, nullptr);
    given->track = track_cursor_read(path.c_str(), nullptr);
    ASSERT_NE(given->track, nullptr);
    ASSERT_EQ(demuxer_open(&given, path.c_str(), nullptr, nullptr), 0);
    ASSERT_EQ(size_t(given->accel_sample_count), held.size());
    for (size_t i = 0; i < held.size(); ++i)
        ASSERT_EQ(given->accel_samples[i].time_s, held[i].time_s) << i;
    demuxer_close(&given);

    ASSERT_EQ(demuxer_open(&ctx, fixture("camm3.mp4").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(ctx->track, nullptr);
    EXPECT_EQ(ctx->accel_sample_count, 1800);
    demuxer_close(&ctx);
}

TEST(AccelExport, OneRowPerAttachedReading)
{
    const std::string path = fixture("camm3.mp4");
    FILE* out = std::tmpfile();
    const ExportReport report = gps_export_accel(path.c_str(), out);
    const std::string csv = slurp(out);
    ASSERT_EQ(report.status, 0) << report_text(report);
    EXPECT_TRUE(report.lines.empty()) << report_text(report);
    DemuxerContext* ctx = nullptr;
    ASSERT_EQ(demuxer_open(&ctx, path.c_str(), nullptr, nullptr), 0);
    std::istringstream lines(csv);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "time_s,x_g,y_g,z_g");
    int32_t rows = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(rows, ctx->accel_sample_count);
        double t, x, y, z;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &t, &x, &y, &z), 4) << line;
        const AccelSample& a = ctx->accel_samples[rows++];
        EXPECT_NEAR(t, a.time_s, 1e-6);
        EXPECT_NEAR(x, a.x_g, 1e-4);
        EXPECT_NEAR(y, a.y_g, 1e-4);
        EXPECT_NEAR(z, a.z_g, 1e-4);
    }
    EXPECT_EQ(rows, ctx->accel_sample_count);
    demuxer_close(&ctx);
}

// A file without readings, none at all, or a FIFO (never opened, so nothing
// blocks): no output, status 1, a message that names the file.
TEST(AccelExport, NothingToExportIsAnErrorNamingTheFile)
{
    const std::string fifo = fixture("accel_export_fifo.mp4");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {fixture("gps_base.mp4"), fixture("novatek_1j.mp4"), fixture("no_such_file.mp4"), fifo}) {
        const char* name = path.c_str();
        FILE* out = std::tmpfile();
        const ExportReport report = gps_export_accel(path.c_str(), out);
        EXPECT_EQ(report.status, 1) << name;
        EXPECT_EQ(slurp(out), "") << name;
        ASSERT_EQ(report.lines.size(), 1u) << name;
        EXPECT_NE(report.lines[0].find(path), std::string::npos) << report.lines[0];
    }
    std::remove(fifo.c_str());
}

} // namespace
