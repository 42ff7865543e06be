// `wayloom --cut`: the cut holds the source's own packets from the key frame
// at or before the start, carries the span's fixes as a camm track that
// exiftool and our reader read with their times moved to the cut's start,
// has GPX, KML and CSV beside it; a trip gives one cut per channel; and every
// fault gives status 1, a message naming the file and nothing written.
#include "export/cut.h"
#include "export/export_span.h"
#include "export_test_util.h"
#include "trip/clip_scan.h"
#include "gps/accel_export.h"
#include "gps/gps_track.h"

#include <fcntl.h>
#include <sys/mount.h>

#include <atomic>
#include <cmath>
#include <map>
#include <sstream>

using namespace export_test;

namespace
{
const std::string kClip = fixture("export/with_track.mp4");

GpsTrack track_of(const std::string& path)
{
    GpsTrack track;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) == 0) {
        avformat_find_stream_info(fmt, nullptr);
        gps_track_collect(path.c_str(), fmt, &track);
        avformat_close_input(&fmt);
    }
    return track;
}

std::string shell(const std::string& cmd)
{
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

// exiftool's fixes of a file: per document, its sample time and position.
struct ExifFix {
    double sample_time = NAN, lat = NAN, lon = NAN;
};
std::map<int, ExifFix> exiftool_fixes(const std::string& path)
{
    std::map<int, ExifFix> fixes;
    std::istringstream in(
        shell("exiftool -ee -n -G3 -a -SampleTime -GPSLatitude -GPSLongitude '" + path + "'"));
    std::string line;
    while (std::getline(in, line)) {
        int doc = 0;
        char tag[64] = {0};
        double v = 0;
        if (std::sscanf(line.c_str(), "[Doc%d] %63[^:]: %lf", &doc, tag, &v) != 3)
            continue;
        std::string t = tag;
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        if (t == "Sample Time")
            fixes[doc].sample_time = v;
        else if (t == "GPS Latitude")
            fixes[doc].lat = v;
        else if (t == "GPS Longitude")
            fixes[doc].lon = v;
    }
    return fixes;
}

// exiftool pads its tag names to a column; squeeze the runs of spaces so
// that the lines above can be matched with one space.
std::string squeezed(std::string s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// exiftool's readings of a file: per document, its sample time and the
// three axes of its Acceleration (m/s²).
struct ExifAccel {
    double sample_time = NAN, a[3] = {NAN, NAN, NAN};
};
std::map<int, ExifAccel> exiftool_accel(const std::string& path)
{
    std::map<int, ExifAccel> out;
    std::istringstream in(shell("exiftool -ee -n -G3 -a -SampleTime -Acceleration '" + path + "'"));
    std::string line;
    while (std::getline(in, line)) {
        line = squeezed(line);
        int doc = 0;
        double x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str(), "[Doc%d] Acceleration : %lf %lf %lf", &doc, &x, &y, &z) ==
            4) {
            out[doc].a[0] = x;
            out[doc].a[1] = y;
            out[doc].a[2] = z;
        } else if (std::sscanf(line.c_str(), "[Doc%d] Sample Time : %lf", &doc, &x) == 2) {
            out[doc].sample_time = x;
        }
    }
    // Documents without a reading (a fix alone) are not readings.
    for (auto it = out.begin(); it != out.end();)
        it = std::isnan(it->second.a[0]) ? out.erase(it) : std::next(it);
    return out;
}

using CutTest = ScratchTest;

TEST_F(CutTest, CopiesThePacketsFromTheKeyFrameBeforeTheStart)
{
    const CutRun r =
        run_cut({"--cut", kClip, "--from", "5.2", "--to", "00:00:09.000", "-o", path("cut.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Key frames every 2 s: the cut begins at 4 s and says so.
    EXPECT_NE(r.err.find("starts at 00:00:04.000"), std::string::npos) << r.err;
    const std::vector<PacketCopy> source = packets_of(kClip), cut = packets_of(path("cut.mp4"));
    ASSERT_FALSE(cut.empty());
    // The cut's video packets are the source's, byte for byte, in order.
    std::vector<std::string> want, got;
    for (const PacketCopy& p : source)
        if (p.kind == AVMEDIA_TYPE_VIDEO && p.pts_us >= 4000000 && p.pts_us < 9000000)
            want.push_back(p.bytes);
    int64_t first_video = -1;
    size_t sound = 0;
    for (const PacketCopy& p : cut) {
        if (p.kind == AVMEDIA_TYPE_VIDEO) {
            if (first_video < 0) {
                first_video = p.pts_us;
                EXPECT_TRUE(p.key);
            }
            got.push_back(p.bytes);
        } else {
            ++sound;
        }
    }
    EXPECT_EQ(first_video, 0);
    EXPECT_EQ(got, want);
    // 5 s of 44.1 kHz AAC, 1024 samples a packet.
    EXPECT_NEAR(double(sound), 5 * 44100 / 1024.0, 3);
}

TEST_F(CutTest, CarriesTheSpansFixesOnTheCutsClock)
{
    const CutRun r = run_cut({"--cut", kClip, "--from", "4", "--to", "9", "-o", path("cut.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    const GpsTrack source = track_of(kClip);
    ASSERT_EQ(source.fixes.size(), 20u);
    // exiftool: fixes of seconds 4..8 at sample times 0..4.
    const std::map<int, ExifFix> exif = exiftool_fixes(path("cut.mp4"));
    ASSERT_EQ(exif.size(), 5u);
    int n = 0;
    for (const auto& [doc, fix] : exif) {
        EXPECT_NEAR(fix.sample_time, n, 1e-6) << "doc " << doc;
        EXPECT_NEAR(fix.lat, source.fixes[size_t(4 + n)].latitude, 1e-6);
        EXPECT_NEAR(fix.lon, source.fixes[size_t(4 + n)].longitude, 1e-6);
        ++n;
    }
    // Our reader: the same fixes, UTC unchanged, times moved by 4 s.
    const GpsTrack back = track_of(path("cut.mp4"));
    ASSERT_EQ(back.fixes.size(), 5u);
    EXPECT_EQ(back.source, "camm");
    for (size_t i = 0; i < back.fixes.size(); ++i) {
        const GpsFix& a = back.fixes[i];
        const GpsFix& b = source.fixes[4 + i];
        EXPECT_EQ(a.time_us, b.time_us - 4000000);
        EXPECT_DOUBLE_EQ(a.latitude, b.latitude);
        EXPECT_DOUBLE_EQ(a.longitude, b.longitude);
        ASSERT_TRUE(a.has_utc && b.has_utc);
        EXPECT_EQ(a.utc_us, b.utc_us);
        EXPECT_NEAR(gps_track_motion(back, i).speed_mps, gps_track_motion(source, 4 + i).speed_mps,
                    0.01);
    }
}

// The accelerometer's readings of the span go into the cut's track beside
// the fixes (10 Hz readings, a fix a second), on the cut's clock: exiftool
// reads them as camm type 3 and our reader (and --export-accel) gives them
// back in g. A clip with readings and no fixes keeps its readings too.
TEST_F(CutTest, CarriesTheSpansGForceOnTheCutsClock)
{
    const std::string clip = fixture("export/with_accel.mp4");
    const CutRun r = run_cut({"--cut", clip, "--from", "4", "--to", "9", "-o", path("cut.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    const GpsTrack source = track_of(clip);
    ASSERT_EQ(source.accel.size(), 200u);
    ASSERT_EQ(source.fixes.size(), 20u);
    std::vector<AccelSample> want;
    for (const AccelSample& a : source.accel)
        if (a.time_s >= 4 - 1e-9 && a.time_s < 9 - 1e-9)
            want.push_back(a);
    ASSERT_EQ(want.size(), 50u);

    const std::map<int, ExifAccel> exif = exiftool_accel(path("cut.mp4"));
    ASSERT_EQ(exif.size(), want.size());
    size_t n = 0;
    for (const auto& [doc, a] : exif) {
        EXPECT_NEAR(a.sample_time, want[n].time_s - 4, 1e-6) << "doc " << doc;
        EXPECT_NEAR(a.a[0], want[n].x_g * 9.80665, 1e-4) << "doc " << doc;
        EXPECT_NEAR(a.a[1], want[n].y_g * 9.80665, 1e-4);
        EXPECT_NEAR(a.a[2], want[n].z_g * 9.80665, 1e-4);
        ++n;
    }
    // The fixes are still there, one a second, each with the reading of its moment.
    EXPECT_EQ(exiftool_fixes(path("cut.mp4")).size(), 50u);
    const GpsTrack back = track_of(path("cut.mp4"));
    ASSERT_EQ(back.fixes.size(), 5u);
    ASSERT_EQ(back.accel.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(back.accel[i].time_s, want[i].time_s - 4, 1e-6) << i;
        EXPECT_NEAR(back.accel[i].x_g, want[i].x_g, 1e-5) << i;
        EXPECT_NEAR(back.accel[i].z_g, want[i].z_g, 1e-5) << i;
    }
    for (size_t i = 0; i < back.fixes.size(); ++i)
        EXPECT_EQ(back.fixes[i].time_us, int64_t(i) * 1000000);

    // The track's samples lie among the pictures in the file, not after
    // them all: a reader going through the file meets them as it goes.
    {
        AVFormatContext* fmt = nullptr;
        ASSERT_EQ(avformat_open_input(&fmt, path("cut.mp4").c_str(), nullptr, nullptr), 0);
        avformat_find_stream_info(fmt, nullptr);
        int64_t first_data = -1, last_video = -1;
        AVPacket* pk = av_packet_alloc();
        while (av_read_frame(fmt, pk) >= 0) {
            const AVMediaType kind = fmt->streams[pk->stream_index]->codecpar->codec_type;
            if (kind == AVMEDIA_TYPE_DATA && first_data < 0)
                first_data = pk->pos;
            if (kind == AVMEDIA_TYPE_VIDEO)
                last_video = std::max(last_video, pk->pos);
            av_packet_unref(pk);
        }
        av_packet_free(&pk);
        avformat_close_input(&fmt);
        EXPECT_GE(first_data, 0);
        EXPECT_LT(first_data, last_video / 2);
    }
    // --export-accel of the cut: the span's rows, on the cut's clock.
    FILE* csv = std::tmpfile();
    const ExportReport report = gps_export_accel(path("cut.mp4").c_str(), csv);
    ASSERT_EQ(report.status, 0);
    std::istringstream rows(slurp(csv));
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, kAccelCsvHeader);
    size_t count = 0;
    double first_t = -1;
    while (std::getline(rows, line)) {
        double t = 0, x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &t, &x, &y, &z), 4) << line;
        if (count == 0)
            first_t = t;
        ASSERT_LT(count, want.size());
        EXPECT_NEAR(x, want[count].x_g, 1e-4) << line;
        ++count;
    }
    EXPECT_EQ(count, want.size());
    EXPECT_NEAR(first_t, 0, 1e-6);

    // Readings without fixes (camm type 3 alone): the cut keeps them, and
    // says that it has no GPS track.
    const CutRun only = run_cut(
        {"--cut", fixture("gps/camm3.mp4"), "--from", "10", "--to", "12", "-o", path("only.mp4")});
    ASSERT_EQ(only.status, 0) << only.err;
    EXPECT_NE(only.err.find("camm3.mp4 has no GPS track in the span"), std::string::npos)
        << only.err;
    const GpsTrack g = track_of(path("only.mp4"));
    EXPECT_TRUE(g.fixes.empty());
    EXPECT_EQ(g.accel.size(), 20u);
}

TEST_F(CutTest, WritesTheTrackBesideTheCut)
{
    const CutRun r = run_cut({"--cut", kClip, "--from", "4", "--to", "9", "-o", path("cut.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"cut.mp4", "cut.gpx", "cut.kml", "cut.csv"}));
    const std::string gpx = shell("cat '" + path("cut.gpx") + "'");
    EXPECT_EQ(std::count(gpx.begin(), gpx.end(), '\n') > 5, true);
    size_t points = 0;
    for (size_t at = gpx.find("<trkpt"); at != std::string::npos; at = gpx.find("<trkpt", at + 1))
        ++points;
    EXPECT_EQ(points, 5u);
    const std::string kml = shell("cat '" + path("cut.kml") + "'");
    EXPECT_NE(kml.find("<LineString>"), std::string::npos);
    EXPECT_NE(kml.find("<begin>2024-03-09T14:30:04.000Z</begin>"), std::string::npos) << kml;
    // One row per picture of the cut (5 s at 25 fps) and the header.
    const std::string rows = shell("wc -l < '" + path("cut.csv") + "'");
    EXPECT_EQ(std::stoi(rows), 126);
}

TEST_F(CutTest, ATripSpanGivesOneCutPerChannel)
{
    // The trip card: three 4 s front clips and a rear one beside the first;
    // 2..6 s on the trip's clock runs across the first two front clips.
    const CutRun r = run_cut(
        {"--cut", fixture("trip/card"), "--from", "2", "--to", "6", "-o", path("trip.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(dir_),
              (std::set<std::string>{"trip_front.mp4", "trip_front.gpx", "trip_front.kml",
                                     "trip_front.csv", "trip_rear.mp4", "trip_rear.gpx",
                                     "trip_rear.kml", "trip_rear.csv"}));
    const std::vector<PacketCopy> front = packets_of(path("trip_front.mp4"));
    ASSERT_FALSE(front.empty());
    EXPECT_EQ(front.size(), 40u); // 2 s of the first clip and 2 s of the second, 10 fps
    EXPECT_EQ(packets_of(path("trip_rear.mp4")).size(), 20u);
    // The front cut's track runs on without a jump across the clips.
    const GpsTrack track = track_of(path("trip_front.mp4"));
    ASSERT_EQ(track.fixes.size(), 4u);
    for (size_t i = 0; i < track.fixes.size(); ++i) {
        EXPECT_EQ(track.fixes[i].time_us, int64_t(i) * 1000000);
    }
}

// The window hands over the trip it has read: the same pieces as the
// folder read afresh, and a span outside the trip or a clip it does not
// have is refused with the trip's name.
TEST(TripSpan, TheWindowsTripGivesTheFoldersPieces)
{
    const std::string card = fixture("trip/card");
    ExportSpan from_folder;
    ASSERT_EQ(export_span_resolve(card, 2000000, 6000000, &from_folder), 0) << from_folder.error;
    std::vector<std::string> paths;
    ASSERT_EQ(clip_scan_folder(card.c_str(), &paths), 0);
    std::vector<ClipInfo> clips(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        clip_probe(paths[i].c_str(), &clips[i]);
    const std::vector<Trip> trips = trip_group(&clips);
    ASSERT_EQ(trips.size(), 1u);
    ExportSpan given;
    ASSERT_EQ(export_span_of_trip(clips, trips[0], "the trip", 2000000, 6000000, &given), 0)
        << given.error;
    ASSERT_EQ(given.channels.size(), from_folder.channels.size());
    for (size_t c = 0; c < given.channels.size(); ++c) {
        const ExportChannel& a = given.channels[c];
        const ExportChannel& b = from_folder.channels[c];
        EXPECT_EQ(a.label, b.label);
        ASSERT_EQ(a.pieces.size(), b.pieces.size());
        for (size_t i = 0; i < a.pieces.size(); ++i) {
            EXPECT_EQ(a.pieces[i].path, b.pieces[i].path);
            EXPECT_EQ(a.pieces[i].from_us, b.pieces[i].from_us);
            EXPECT_EQ(a.pieces[i].to_us, b.pieces[i].to_us);
            ASSERT_NE(a.pieces[i].track, nullptr);
            EXPECT_EQ(a.pieces[i].track->fixes.size(), b.pieces[i].track->fixes.size());
        }
    }
    EXPECT_EQ(export_span_of_trip(clips, trips[0], "the trip", 60000000, 70000000, &given), -1);
    EXPECT_NE(given.error.find("the trip: the span 00:01:00.000"), std::string::npos)
        << given.error;
    Trip broken = trips[0];
    broken.clips[0].clip = clips.size() + 3;
    EXPECT_EQ(export_span_of_trip(clips, broken, "the trip", 0, 1000000, &given), -1);
    EXPECT_NE(given.error.find("the trip: the trip names a clip"), std::string::npos)
        << given.error;
}

TEST_F(CutTest, AClipWithoutATrackIsCutWithoutOne)
{
    const CutRun r = run_cut({"--cut", fixture("export/no_track.mp4"), "--from", "2", "--to", "4",
                              "-o", path("cut.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no_track.mp4 has no GPS track"), std::string::npos) << r.err;
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"cut.mp4"});
}

// Faults: status, what the message says, and nothing written anywhere.
struct Fault {
    const char* name;
    std::vector<std::string> args; // "@" stands for the scratch folder
    int status;
    std::string message;
};

class CutFaultTest : public ScratchTest, public ::testing::WithParamInterface<Fault>
{
};

TEST_P(CutFaultTest, LeavesNothingAndSaysWhy)
{
    const Fault& f = GetParam();
    ASSERT_EQ(mkfifo(path("fifo.mp4").c_str(), 0600), 0);
    const std::string before = sha256(kClip);
    std::vector<std::string> args;
    for (const std::string& a : f.args)
        args.push_back(a[0] == '@' ? dir_ + a.substr(1) : a);
    const CutRun r = run_cut(args);
    EXPECT_EQ(r.status, f.status) << r.err;
    EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"fifo.mp4"});
    EXPECT_EQ(sha256(kClip), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CutFaultTest,
    ::testing::Values(
        Fault{"SpanAfterTheEnd",
              {"--cut", kClip, "--from", "30", "--to", "40", "-o", "@/c.mp4"},
              1,
              "with_track.mp4: the span 00:00:30.000–00:00:40.000 lies outside the clip"},
        Fault{"EndBeforeStart",
              {"--cut", kClip, "--from", "5", "--to", "3", "-o", "@/c.mp4"},
              1,
              "is not after its start"},
        Fault{"NotATime",
              {"--cut", kClip, "--from", "5s", "--to", "7", "-o", "@/c.mp4"},
              2,
              "not a time: 5s"},
        Fault{"MissingTo", {"--cut", kClip, "--from", "5", "-o", "@/c.mp4"}, 2, "needs"},
        Fault{"NoSuchFile",
              {"--cut", "@/none.mp4", "--from", "0", "--to", "1", "-o", "@/c.mp4"},
              1,
              "none.mp4"},
        Fault{"AFifo",
              {"--cut", "@/fifo.mp4", "--from", "0", "--to", "1", "-o", "@/c.mp4"},
              1,
              "fifo.mp4"},
        Fault{"SoundMp4CannotCarry",
              {"--cut", fixture("export/pcm.mov"), "--from", "0", "--to", "2", "-o", "@/c.mp4"},
              1,
              "pcm.mov: its sound stream (pcm_s16le) cannot be copied into MP4"},
        Fault{"VideoMp4CannotCarry",
              {"--cut", fixture("media/flv1_mp3_30.flv"), "--from", "0", "--to", "1", "-o",
               "@/c.mp4"},
              1,
              "flv1_mp3_30.flv: its video stream (flv1) cannot be copied into MP4"},
        Fault{"NotAVideo",
              {"--cut", fixture("media/empty.mp4"), "--from", "0", "--to", "1", "-o", "@/c.mp4"},
              1,
              "cannot read " + fixture("media/empty.mp4")},
        Fault{"SoundOnly",
              {"--cut", fixture("media/aac_only.m4a"), "--from", "0", "--to", "1", "-o", "@/c.mp4"},
              1,
              "aac_only.m4a has no video stream"},
        Fault{"NoSuchFolder",
              {"--cut", kClip, "--from", "0", "--to", "2", "-o", "@/no/such/c.mp4"},
              1,
              "cannot write"},
        Fault{"OverTheSource",
              {"--cut", kClip, "--from", "0", "--to", "2", "-o", kClip},
              1,
              "is one of the clips being cut"}),
    [](const ::testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

// A full disk (a 200 KiB tmpfs) and a read-only one (mounting needs root;
// skipped otherwise).
TEST_F(CutTest, AFullOrReadOnlyDiskLeavesNoPartialFile)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    for (const char* options : {"size=200k", "ro"}) {
        SCOPED_TRACE(options);
        const std::string mnt = path("small");
        ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
        const unsigned long flags = std::string(options) == "ro" ? MS_RDONLY : 0;
        ASSERT_EQ(mount("tmpfs", mnt.c_str(), "tmpfs", flags, options), 0);
        const CutRun r =
            run_cut({"--cut", kClip, "--from", "0", "--to", "20", "-o", mnt + "/cut.mp4"});
        const std::set<std::string> left = names_in(mnt);
        umount(mnt.c_str());
        rmdir(mnt.c_str());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write " + mnt + "/cut.mp4"), std::string::npos) << r.err;
        EXPECT_TRUE(left.empty()) << *left.begin();
    }
}

// Cancel and a source changed while the cut runs, through the library.
enum class Midfault { kCancel, kCutShort, kRemoved };

struct Midway {
    Midfault fault;
    std::string source;
    std::atomic<bool> cancel{false};
};

void at_progress(void* data, double done)
{
    Midway* m = static_cast<Midway*>(data);
    if (done < 0.3)
        return;
    if (m->fault == Midfault::kCancel)
        m->cancel = true;
    else if (m->fault == Midfault::kCutShort)
        truncate(m->source.c_str(), 1000);
    else
        unlink(m->source.c_str());
}

TEST_F(CutTest, CancelOrASourceCutShortOrRemovedLeavesNothing)
{
    for (const Midfault fault : {Midfault::kCancel, Midfault::kCutShort, Midfault::kRemoved}) {
        const bool cancel = fault == Midfault::kCancel;
        SCOPED_TRACE(int(fault));
        const std::string copy = path("copy.mp4");
        ASSERT_EQ(std::system(("cp '" + kClip + "' '" + copy + "'").c_str()), 0);
        Midway m;
        m.fault = fault;
        m.source = copy;
        ExportControl control;
        control.cancel = &m.cancel;
        control.progress = at_progress;
        control.data = &m;
        ExportPiece piece;
        piece.path = copy;
        piece.from_us = 0;
        piece.to_us = 20000000;
        CutResult result;
        EXPECT_EQ(export_cut({piece}, path("cut.mp4"), control, &result), -1);
        EXPECT_NE(result.error.find(cancel ? "cancelled" : copy), std::string::npos)
            << result.error;
        EXPECT_EQ(names_in(dir_), fault == Midfault::kRemoved ? std::set<std::string>{}
                                                              : std::set<std::string>{"copy.mp4"});
        unlink(copy.c_str());
    }
}
} // namespace
