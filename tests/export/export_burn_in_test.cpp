// `wayloom --cut ... --burn-in`: the burned-in version is H.264 with every
// picture of the cut, the line drawn at the foot of the picture (and only
// there), the sound packets unchanged; the line says what the track says;
// a cancel or a full disk leave nothing; bad quality options are refused.
#include "export/burn_in.h"
#include "export/cut.h"
#include "export/track_drawing.h"
#include "export_test_util.h"
#include "gps/telemetry.h"

#include <sys/mount.h>

#include <algorithm>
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

// The mean red, green and blue of a region of the picture at `t` seconds
// (left, top, width and height as shares of the picture).
struct Rgb {
    double r = -1, g = -1, b = -1;
};
Rgb region(const std::string& path, double t, double x, double y, double w, double h)
{
    char vf[160];
    std::snprintf(vf, sizeof vf, "crop=iw*%.3f:ih*%.3f:iw*%.3f:ih*%.3f", w, h, x, y);
    const std::string cmd = "ffmpeg -v error -ss " + std::to_string(t) + " -i '" + path +
                            "' -vf '" + vf + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    Rgb m;
    if (out.size() < 3)
        return m;
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i + 2 < out.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            sum[k] += uint8_t(out[i + size_t(k)]);
    const double n = double(out.size() / 3);
    m.r = sum[0] / n;
    m.g = sum[1] / n;
    m.b = sum[2] / n;
    return m;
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

// A trip's front cut with the rear one as its inset and the track drawn:
// the trip card's front picture is red, its rear one yellow, so the top
// right corner of the burned-in front turns yellow (green is up) and the
// top left one darkens; without the choices neither corner changes.
TEST_F(BurnInTest, ShowsTheOtherChannelAndTheTrackWhenAskedFor)
{
    struct Case {
        std::vector<std::string> choices;
        bool inset, track;
    };
    for (const Case& c :
         {Case{{}, false, false}, Case{{"--inset"}, true, false},
          Case{{"--track-map"}, false, true}, Case{{"--inset", "--track-map"}, true, true}}) {
        SCOPED_TRACE(c.choices.size() == 2 ? "both" : c.choices.empty() ? "none" : c.choices[0]);
        std::vector<std::string> args = {
            "--cut", fixture("trip/card"), "--from",    "1",        "--to",     "5",
            "-o",    path("t.mp4"),        "--burn-in", "--preset", "ultrafast"};
        args.insert(args.end(), c.choices.begin(), c.choices.end());
        const CutRun r = run_cut(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string burned = path("t_front_burned.mp4"), cut = path("t_front.mp4");
        ASSERT_EQ(file_size(path("t_rear_burned.mp4")) > 0, true);
        const Rgb corner = region(burned, 1.5, 0.78, 0.06, 0.12, 0.12);
        const Rgb plain = region(cut, 1.5, 0.78, 0.06, 0.12, 0.12);
        ASSERT_GE(corner.g, 0);
        EXPECT_EQ(corner.g - plain.g > 100, c.inset) << corner.g << " " << plain.g;
        const Rgb square = region(burned, 1.5, 0.05, 0.05, 0.15, 0.15);
        const Rgb before = region(cut, 1.5, 0.05, 0.05, 0.15, 0.15);
        EXPECT_EQ(before.r - square.r > 60, c.track) << square.r << " " << before.r;
        std::system(("rm -f '" + dir_ + "'/t_*").c_str());
    }
}

// The drawing: the track's line in yellow across the square, the vehicle's
// place as a red dot, the square darkened and nothing outside it touched.
TEST(TrackDrawing, DrawsTheLineAndThePlaceInsideItsSquare)
{
    GpsTrack track;
    for (int i = 0; i < 5; ++i) {
        GpsFix f;
        f.latitude = 45.0;
        f.longitude = 7.0 + 0.001 * i; // due east, some 315 m
        f.time_us = int64_t(i) * 1000000;
        gps_fix_add(&track, f);
    }
    const int size = 100;
    const TrackDrawing d = export_track_drawing(track, size);
    ASSERT_EQ(d.x.size(), 5u);
    // East is right, the line sits on the middle row and spans the inner square.
    EXPECT_LT(d.x.front(), 15);
    EXPECT_GT(d.x.back(), 85);
    EXPECT_NEAR(d.y.front(), 50, 0.5);
    EXPECT_NEAR(d.y.back(), 50, 0.5);
    const int w = 160, h = 120;
    std::vector<uint8_t> y(size_t(w * h), 200), u(size_t(w * h / 4), 128),
        v(size_t(w * h / 4), 128);
    PlanarPicture p;
    p.plane[0] = y.data();
    p.plane[1] = u.data();
    p.plane[2] = v.data();
    p.stride[0] = w;
    p.stride[1] = p.stride[2] = w / 2;
    p.width = w;
    p.height = h;
    float px = 0, py = 0;
    export_track_drawing_place(d, 45.0, 7.003, &px, &py); // the fourth fix
    const int left = 10, top = 10;
    export_draw_track(d, true, px, py, left, top, &p);
    auto Y = [&](int x, int yy) { return int(y[size_t(yy * w + x)]); };
    auto U = [&](int x, int yy) { return int(u[size_t((yy / 2) * (w / 2) + x / 2)]); };
    auto V = [&](int x, int yy) { return int(v[size_t((yy / 2) * (w / 2) + x / 2)]); };
    const int cx = left + int(std::lround(px)), cy = top + int(std::lround(py));
    EXPECT_EQ(V(cx, cy), 240); // red at the place
    EXPECT_EQ(Y(cx, cy), 81);
    const int sx = left + int(std::lround(d.x.front()));
    EXPECT_EQ(U(sx, cy), 16);                     // yellow where the track starts
    EXPECT_LT(Y(left + 50, top + 20), 120);       // the square darkened
    EXPECT_EQ(Y(left + size + 2, top + 50), 200); // outside it untouched
    EXPECT_EQ(Y(left - 2, top + 50), 200);
    EXPECT_EQ(Y(left + 50, top + size + 2), 200);
    // One place alone sits in the middle.
    GpsTrack one;
    one.fixes.push_back(track.fixes[0]);
    const TrackDrawing o = export_track_drawing(one, size);
    ASSERT_EQ(o.x.size(), 1u);
    EXPECT_NEAR(o.x[0], 50, 0.5);
    EXPECT_NEAR(o.y[0], 50, 0.5);
}

// The quality choice reaches the encoder: "small" writes a smaller file
// than "normal", and "normal" than "high".
TEST_F(BurnInTest, TheQualityChoiceSetsTheSize)
{
    std::vector<int64_t> sizes;
    for (const char* q : {"high", "normal", "small"}) {
        const std::string out = path(std::string(q) + ".mp4");
        const CutRun r = run_cut({"--cut", kClip, "--from", "4", "--to", "9", "-o", out,
                                  "--burn-in", "--quality", q, "--preset", "ultrafast", "--inset"});
        ASSERT_EQ(r.status, 0) << r.err;
        // One clip has no other channel to show: said, and burned in without.
        EXPECT_NE(r.err.find("with_track.mp4 has no other channel"), std::string::npos) << r.err;
        sizes.push_back(file_size(path(std::string(q) + "_burned.mp4")));
    }
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_GT(sizes[1], sizes[2]);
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

// A cut across a join can have a gap there, which pulls its average frame
// rate below its rate (gap.mp4: one frame's gap after 6 s). The version is
// still encoded on the true frame clock, every picture kept and in order (on
// the average's clock two pictures met on one tick and the muxer refused
// the second).
TEST_F(BurnInTest, AGapInThePicturesKeepsEveryPicture)
{
    BurnInOptions options;
    options.preset = "ultrafast";
    std::string error;
    ASSERT_EQ(export_burn_in(fixture("export/gap.mp4"), GpsTrack(), options, path("b.mp4"),
                             ExportControl(), &error),
              0)
        << error;
    std::vector<int64_t> times;
    for (const PacketCopy& p : packets_of(path("b.mp4")))
        if (p.kind == AVMEDIA_TYPE_VIDEO)
            times.push_back(p.pts_us);
    EXPECT_EQ(times.size(), 300u);
    std::sort(times.begin(), times.end());
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());
    // The gap stays where it was: the picture after 6 s is one frame late.
    EXPECT_EQ(times[150] - times[149], 80000);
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
                      BadOption{"CrfAlone", {"--crf", "20"}, "go with --burn-in"},
                      BadOption{"UnknownQuality",
                                {"--burn-in", "--quality", "best"},
                                "--quality: high, normal or small, not best"},
                      BadOption{"InsetAlone", {"--inset"}, "go with --burn-in"},
                      BadOption{"TrackMapAlone", {"--track-map"}, "go with --burn-in"}),
    [](const ::testing::TestParamInfo<BadOption>& i) { return std::string(i.param.name); });
} // namespace
