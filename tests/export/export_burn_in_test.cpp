// `wayloom --cut ... --burn-in`: the burned-in version is H.264 with every
// picture of the cut, the line drawn at the foot of the picture (and only
// there), the sound packets unchanged; the line says what the track says;
// a cancel or a full disk leave nothing; bad quality options are refused.
#include "export/burn_in.h"
#include "export/cut.h"
#include "export_test_util.h"
#include "gps/telemetry.h"

#include <sys/mount.h>

#include <atomic>
#include <ctime>

using namespace export_test;

namespace
{
const std::string kClip = fixture("export/with_track.mp4");

// The grey levels of one band of the picture at `t` seconds (rows from
// `top` to `bottom`, shares of the height).
std::string band(const std::string& path, double t, double top, double bottom)
{
    char vf[128];
    std::snprintf(vf, sizeof vf, "crop=iw:ih*%.2f:0:ih*%.2f", bottom - top, top);
    const std::string cmd = "ffmpeg -v error -ss " + std::to_string(t) + " -i '" + path +
                            "' -vf '" + vf + "' -frames:v 1 -f rawvideo -pix_fmt gray -";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

double mean_difference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty())
        return -1;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    return sum / double(a.size());
}

using BurnInTest = ScratchTest;

TEST_F(BurnInTest, DrawsTheLineAtTheFootAndCopiesTheSound)
{
    const CutRun r = run_cut({"--cut", kClip, "--from", "4", "--to", "9", "-o", path("cut.mp4"),
                              "--burn-in", "--crf", "18", "--preset", "ultrafast"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string burned = path("cut_burned.mp4");
    const std::vector<PacketCopy> cut = packets_of(path("cut.mp4")), out = packets_of(burned);
    size_t cut_pictures = 0, out_pictures = 0;
    std::vector<std::string> cut_sound, out_sound;
    for (const PacketCopy& p : cut) {
        if (p.kind == AVMEDIA_TYPE_VIDEO)
            ++cut_pictures;
        else
            cut_sound.push_back(p.bytes);
    }
    for (const PacketCopy& p : out) {
        if (p.kind == AVMEDIA_TYPE_VIDEO)
            ++out_pictures;
        else
            out_sound.push_back(p.bytes);
    }
    EXPECT_EQ(out_pictures, cut_pictures);
    EXPECT_EQ(out_sound, cut_sound);
    const std::string codec = [&] {
        std::string s;
        if (FILE* p = popen(("ffprobe -v error -select_streams v -show_entries stream=codec_name "
                             "-of csv=p=0 '" +
                             burned + "'")
                                .c_str(),
                            "r")) {
            char buf[64] = {0};
            if (std::fgets(buf, sizeof buf, p))
                s = buf;
            pclose(p);
        }
        return s;
    }();
    EXPECT_EQ(codec, "h264\n");
    // The foot of the picture changed; the middle is the same picture
    // (only the encoding's loss apart).
    EXPECT_GT(mean_difference(band(path("cut.mp4"), 2, 0.9, 1.0), band(burned, 2, 0.9, 1.0)), 20);
    EXPECT_LT(mean_difference(band(path("cut.mp4"), 2, 0.3, 0.6), band(burned, 2, 0.3, 0.6)), 4);
}

TEST(BurnInLine, SaysWhatTheTrackSaysAtThatPicture)
{
    setenv("TZ", "UTC", 1);
    tzset();
    GpsTrack track;
    for (int i = 0; i < 3; ++i) {
        GpsSample s;
        s.latitude = -33.5;
        s.longitude = -70.65 + 0.001 * i;
        s.time_us = int64_t(i) * 1000000;
        s.has_utc = true;
        s.utc_us = 1710000000LL * 1000000 + s.time_us;
        gps_fix_set_motion(&s, true, 10.0, true, 90.0);
        gps_fix_add(&track, s);
    }
    TelemetryTrack t;
    gps_telemetry_build(track, int64_t(std::time(nullptr)) * 1000000, &t);
    EXPECT_EQ(export_burn_in_line(t, 1000000),
              "2024-03-09 16:00:01 UTC+00:00   36 km/h   90° E   33.50000°S 70.64900°W");
    EXPECT_EQ(export_burn_in_line(t, 60000000), ""); // far from every fix
}

struct Stop {
    std::atomic<bool> cancel{false};
};

TEST_F(BurnInTest, CancelOrAFullDiskLeaveNoFile)
{
    CutResult cut;
    ExportPiece piece;
    piece.path = kClip;
    piece.to_us = 20000000;
    ASSERT_EQ(export_cut({piece}, path("cut.mp4"), ExportControl(), &cut), 0) << cut.error;
    BurnInOptions options;
    options.preset = "ultrafast";
    {
        Stop stop;
        ExportControl control;
        control.cancel = &stop.cancel;
        control.data = &stop;
        control.progress = [](void* d, double done) {
            if (done > 0.3)
                static_cast<Stop*>(d)->cancel = true;
        };
        std::string error;
        EXPECT_EQ(
            export_burn_in(path("cut.mp4"), cut.track, options, path("b.mp4"), control, &error),
            -1);
        EXPECT_EQ(error, "cancelled");
        EXPECT_EQ(names_in(dir_), std::set<std::string>{"cut.mp4"});
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string mnt = path("small");
    ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
    ASSERT_EQ(mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=200k"), 0);
    std::string error;
    const int ret = export_burn_in(path("cut.mp4"), cut.track, options, mnt + "/b.mp4",
                                   ExportControl(), &error);
    const std::set<std::string> left = names_in(mnt);
    umount(mnt.c_str());
    EXPECT_EQ(ret, -1);
    EXPECT_NE(error.find("cannot write " + mnt + "/b.mp4"), std::string::npos) << error;
    EXPECT_TRUE(left.empty());
}

struct BadOption {
    const char* name;
    std::vector<std::string> extra;
    const char* message;
};

class BurnInOptionTest : public ScratchTest, public ::testing::WithParamInterface<BadOption>
{
};

TEST_P(BurnInOptionTest, IsRefusedBeforeAnythingIsWritten)
{
    std::vector<std::string> args = {"--cut", kClip, "--from", "0",
                                     "--to",  "2",   "-o",     path("c.mp4")};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    const CutRun r = run_cut(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_TRUE(names_in(dir_).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, BurnInOptionTest,
    ::testing::Values(BadOption{"CrfTooHigh", {"--burn-in", "--crf", "52"}, "--crf: not a quality"},
                      BadOption{"CrfNotANumber", {"--burn-in", "--crf", "9x"}, "--crf: not a"},
                      BadOption{"UnknownPreset", {"--burn-in", "--preset", "warp"}, "not an x264"},
                      BadOption{"CrfAlone", {"--crf", "20"}, "go with --burn-in"}),
    [](const ::testing::TestParamInfo<BadOption>& i) { return std::string(i.param.name); });
} // namespace
