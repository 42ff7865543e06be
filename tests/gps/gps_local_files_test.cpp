// Names are local files: what may be opened (regular files, block devices),
// what is refused before anything blocks on it (FIFOs, devices, addresses),
// a clip cut short that still gives its track, and the limits of sidecars:
// one over 64 MB says so, and a long NMEA log is read in pieces, in little
// memory.
#include "accel_export.h"
#include "csv_export.h"
#include "demuxer.h"
#include "gps_file.h"
#include "gps_test_util.h"
#include "gps_track.h"
#include "gpx_export.h"
#include "nmea.h"
#include "tests/support/hostile_media_names.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}
#include "tests/support/scratch_folder.h"

using namespace gps_test;

namespace
{

// A fresh folder under /tmp, removed with the object.
struct TempDir {
    wayloom_test::ScratchFolder folder{"local"};
    const std::string& path = folder.path();
    std::string operator/(const std::string& name) const { return folder / name; }
};

void copy_file(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

std::string error_text(int err)
{
    char text[256];
    demuxer_error_text(err, text, sizeof text);
    return text;
}

// Runs `work` on another thread and waits for it, at most a minute. A work
// that blocks on the FIFO `fifo` is released by opening the FIFO's other
// end, so that a failing test still ends. True when it returned by itself.
bool returns_by_itself(const std::function<void()>& work, const std::string& fifo)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
        return true;
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        close(fd);
    done.wait();
    return false;
}

} // namespace

TEST(LocalFiles, WhatMayBeOpened)
{
    TempDir dir;
    copy_file(fixture("gps_base.mp4"), dir / "clip.mp4");
    ASSERT_EQ(mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "folder.mp4").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string path;
        int error;
        const char* text;
    } cases[] = {
        {"regular file", dir / "clip.mp4", 0, nullptr},
        {"missing file", dir / "missing.mp4", AVERROR(ENOENT), "no such file"},
        {"FIFO", dir / "fifo.mp4", DEMUXER_ERROR_NOT_REGULAR, "not a regular file"},
        {"directory", dir / "folder.mp4", DEMUXER_ERROR_NOT_REGULAR, "not a regular file"},
        {"character device", "/dev/null", DEMUXER_ERROR_NOT_REGULAR, "not a regular file"},
        {"address", "http://127.0.0.1:9/x.mp4", DEMUXER_ERROR_ADDRESS,
         "an address, not a file on disk (only local files are opened)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(demuxer_check_path(c.path.c_str()), c.error);
        if (c.text) {
            EXPECT_EQ(error_text(c.error), c.text);
        }
    }
    // A FIFO as the video is refused at once, never opened.
    const std::string fifo = dir / "fifo.mp4";
    int result = 0;
    EXPECT_TRUE(returns_by_itself(
        [&] {
            DemuxerContext* ctx = nullptr;
            result = demuxer_open(&ctx, fifo.c_str(), nullptr, nullptr);
            demuxer_close(&ctx);
        },
        fifo));
    EXPECT_EQ(result, DEMUXER_ERROR_NOT_REGULAR);
}

// The exports, given a name no open may read, say which file and why and end
// with status 1, at once: standard input is never read, nothing is fetched,
// nothing waits on the FIFO.
TEST(LocalFiles, ExportsRefuseWhatIsNoLocalFile)
{
    wayloom_test::HostileMediaNames hostile;
    ASSERT_TRUE(hostile.Ready());
    using Export = ExportReport (*)(const char*, FILE*);
    const struct {
        const char* what;
        Export run;
    } exports[] = {{"--export-csv", gps_export_csv},
                   {"--export-gpx", gps_export_gpx},
                   {"--export-accel", gps_export_accel}};
    for (const auto& e : exports) {
        for (const wayloom_test::HostileMediaName& name : hostile.Names()) {
            SCOPED_TRACE(std::string(e.what) + ": " + name.what);
            std::FILE* out = std::tmpfile();
            ExportReport report{-1, {}};
            EXPECT_TRUE(hostile.RunWithoutHanging([&] { report = e.run(name.path.c_str(), out); }));
            EXPECT_EQ(report.status, 1);
            EXPECT_EQ(report_text(report),
                      "wayloom: cannot read " + name.path + ": " + name.reason + "\n");
            EXPECT_EQ(slurp(out), "") << "nothing written";
        }
    }
}

TEST(LocalFiles, AFifoBesideTheClipIsNoSidecar)
{
    TempDir dir;
    copy_file(fixture("gps_base.mp4"), dir / "clip.mp4");
    const std::string fifo = dir / "clip.nmea";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int status = -1;
    EXPECT_TRUE(returns_by_itself(
        [&] {
            std::FILE* out = std::tmpfile();
            status = gps_export_gpx((dir / "clip.mp4").c_str(), out).status;
            std::fclose(out);
        },
        fifo));
    EXPECT_EQ(status, 2) << "the clip has no track of its own";
}

TEST(LocalFiles, NamesThatLookLikeProtocolsAreFiles)
{
    TempDir dir;
    copy_file(fixture("novatek_interleaved.mp4"), dir / "pipe:0.mp4");
    // Standard input at its end: read as the "pipe" protocol it gives no media.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    close(pipe_fds[1]);
    const int saved_stdin = dup(0);
    dup2(pipe_fds[0], 0);
    close(pipe_fds[0]);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    DemuxerContext* ctx = nullptr;
    const int opened = demuxer_open(&ctx, "pipe:0.mp4", nullptr, nullptr);
    const int points = ctx ? ctx->gps_point_count : 0;
    demuxer_close(&ctx);
    EXPECT_EQ(chdir(cwd), 0);
    dup2(saved_stdin, 0);
    close(saved_stdin);
    EXPECT_EQ(opened, 0) << error_text(opened);
    EXPECT_GT(points, 100) << "the track of the file named pipe:0.mp4";
}

TEST(LocalFiles, AnAddressIsRefusedWithoutARequest)
{
    // A listening socket: any attempt to fetch the address would be queued here.
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 8), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x.mp4";

    std::FILE* out = std::tmpfile();
    const ExportReport report = gps_export_gpx(url.c_str(), out);
    EXPECT_EQ(report.status, 1);
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_NE(report.lines[0].find("only local files are opened"), std::string::npos)
        << report.lines[0];
    std::fclose(out);
    DemuxerContext* ctx = nullptr;
    EXPECT_EQ(demuxer_open(&ctx, url.c_str(), nullptr, nullptr), DEMUXER_ERROR_ADDRESS);

    const int client = accept(server, nullptr, nullptr);
    EXPECT_LT(client, 0) << "the address was fetched";
    if (client >= 0)
        close(client);
    close(server);
}

// A power loss leaves a clip without its index (moov is written last): the
// demuxer cannot open it, but the GPS blocks in its media data are the
// track's first seconds, with the times of the whole clip.
TEST(LocalFiles, AClipCutShortKeepsItsTrack)
{
    const std::string cut = fixture("novatek_truncated.mp4");
    DemuxerContext* ctx = nullptr;
    EXPECT_EQ(demuxer_open(&ctx, cut.c_str(), nullptr, nullptr), AVERROR_INVALIDDATA);

    GpsTrack whole, part;
    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(
        demuxer_open_input(&fmt, fixture("novatek_interleaved.mp4").c_str(), nullptr, nullptr), 0);
    gps_track_collect(fixture("novatek_interleaved.mp4").c_str(), fmt, &whole);
    avformat_close_input(&fmt);
    gps_track_collect(cut.c_str(), nullptr, &part);
    ASSERT_GE(part.fixes.size(), 40u) << "about 30 % of 178 fixes";
    ASSERT_LT(part.fixes.size(), whole.fixes.size());
    for (size_t i = 0; i < part.fixes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(part.fixes[i].time_us, whole.fixes[i].time_us);
        EXPECT_NEAR(part.fixes[i].latitude, whole.fixes[i].latitude, 1e-9);
        EXPECT_NEAR(part.fixes[i].longitude, whole.fixes[i].longitude, 1e-9);
    }

    std::FILE* out = std::tmpfile();
    const ExportReport report = gps_export_gpx(cut.c_str(), out);
    EXPECT_EQ(report.status, 0);
    std::rewind(out);
    size_t points = 0;
    char line[512];
    while (std::fgets(line, sizeof line, out))
        points += std::strstr(line, "<trkpt ") != nullptr;
    EXPECT_EQ(points, part.fixes.size());
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_NE(report.lines[0].find("novatek_truncated.mp4: Invalid data found"), std::string::npos)
        << report.lines[0];
    std::fclose(out);
}

namespace
{
std::mutex log_lock;
std::string log_text;
void keep_log(void*, int level, const char* format, va_list args)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(log_lock);
    log_text += line;
}

// Writes `bytes` (about) of one-fix-per-line GGA sentences, a fix a second,
// as short as a valid sentence gets. Returns the number of lines.
size_t write_nmea_log(const std::string& path, size_t bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    size_t size = 0, t = 0;
    while (f && size < bytes) {
        const size_t s = t % 86400;
        size += size_t(std::fprintf(f, "$GPGGA,%02zu%02zu%02zu,%zu,N,%zu,E,1\n", s / 3600,
                                    s / 60 % 60, s % 60, 10 + t % 50, 10 + t / 7 % 50));
        ++t;
    }
    if (f)
        std::fclose(f);
    return t;
}

long rss_kb()
{
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

TEST(LocalFiles, ASidecarOver64MegabytesSaysItWasCut)
{
    TempDir dir;
    copy_file(fixture("gps_base.mp4"), dir / "clip.mp4");
    const std::string side = dir / "clip.nmea";
    const size_t lines = write_nmea_log(side, 1 << 20);
    // The rest is a hole: NULs, which end lines without adding any.
    ASSERT_EQ(truncate(side.c_str(), (65 << 20)), 0);
    av_log_set_callback(keep_log);
    GpsTrack track;
    gps_track_collect((dir / "clip.mp4").c_str(), nullptr, &track);
    av_log_set_callback(av_log_default_callback);
    EXPECT_EQ(track.fixes.size(), lines);
    bool said = false;
    for (const GpsIssue& issue : track.issues)
        said = said || issue.what.find("only its first 64 MB were read") != std::string::npos;
    EXPECT_TRUE(said) << "an issue of the track";
    std::lock_guard<std::mutex> lock(log_lock);
    EXPECT_NE(log_text.find(side + ": sidecar is 68157440 bytes; only its first 64 MB were read"),
              std::string::npos)
        << log_text;
}

// A 60 MB log of 2.4 million fixes: reading it at most adds one and a half
// times its size to the process, so that the whole program stays within
// twice its size. Measured in a child process, whose peak is its own.
TEST(LocalFiles, ALongNmeaLogIsReadInLittleMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
    TempDir dir;
    copy_file(fixture("gps_base.mp4"), dir / "clip.mp4");
    const size_t bytes = 60u << 20;
    const size_t lines = write_nmea_log(dir / "clip.nmea", bytes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const long before = rss_kb();
        GpsTrack track;
        gps_track_collect((dir / "clip.mp4").c_str(), nullptr, &track);
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        const long grown_mb = (use.ru_maxrss - before) / 1024;
        std::fprintf(stderr, "fixes %zu, peak growth %ld MB\n", track.fixes.size(), grown_mb);
        _exit(track.fixes.size() != lines ? 255 : int(std::min<long>(grown_mb, 254)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 255) << "every line is a fix";
    EXPECT_LE(WEXITSTATUS(status), int(bytes * 3 / 2 >> 20)) << "MB added while reading";
}

// The log is parsed in pieces that end after a line: a fix whose RMC and GGA
// fall into two pieces is still one fix, and the line numbers of the issues
// run on, exactly as when the text is parsed whole.
TEST(LocalFiles, AnNmeaLogInPiecesIsTheSameAsWhole)
{
    std::ifstream in(fixture("sidecar_nmea.nmea"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    text += "$GPRMC,garbage\r\n";
    ASSERT_GT(text.size(), 1000u);
    std::vector<NmeaFix> whole;
    GpsTrack whole_issues;
    nmea_parse_text(text.data(), text.size(), 1, &whole, &whole_issues);
    ASSERT_GT(whole.size(), 100u);
    for (size_t lines_per_piece : {1, 2, 3, 7}) {
        SCOPED_TRACE(lines_per_piece);
        NmeaParser parser;
        std::vector<NmeaFix> pieces;
        GpsTrack issues;
        size_t start = 0, lines = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && ++lines % lines_per_piece == 0) {
                nmea_parse_piece(&parser, text.data() + start, i + 1 - start, &pieces, &issues);
                start = i + 1;
            }
        }
        nmea_parse_piece(&parser, text.data() + start, text.size() - start, &pieces, &issues);
        nmea_parse_finish(&parser, &pieces);
        ASSERT_EQ(pieces.size(), whole.size());
        for (size_t k = 0; k < whole.size(); ++k) {
            EXPECT_EQ(pieces[k].ms_of_day, whole[k].ms_of_day);
            EXPECT_EQ(pieces[k].latitude, whole[k].latitude);
            EXPECT_EQ(pieces[k].longitude, whole[k].longitude);
            EXPECT_EQ(pieces[k].line, whole[k].line);
        }
        ASSERT_EQ(issues.issues.size(), whole_issues.issues.size());
        for (size_t k = 0; k < issues.issues.size(); ++k)
            EXPECT_EQ(issues.issues[k].offset, whole_issues.issues[k].offset);
    }
}

// The one reader of sidecars and track files: what it reads of each kind of
// name, and that nothing but a regular file is opened.
TEST(GpsFileHead, ReadsTheFirstBytesOfRegularFilesOnly)
{
    TempDir dir;
    std::ofstream(dir / "ten.txt") << "0123456789";
    std::ofstream(dir / "empty.txt");
    ASSERT_EQ(mkfifo((dir / "fifo.gps").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "folder.gps").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.gps").c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        size_t most;
        GpsFileHead rule;
        int rc;
        const char* bytes;
    };
    const Case cases[] = {
        {"smaller than asked", dir / "ten.txt", 64, GpsFileHead::First, 0, "0123456789"},
        {"exactly as large", dir / "ten.txt", 10, GpsFileHead::Whole, 0, "0123456789"},
        {"its head only", dir / "ten.txt", 4, GpsFileHead::First, 0, "0123"},
        {"too large to read whole", dir / "ten.txt", 9, GpsFileHead::Whole, -EFBIG, ""},
        {"empty", dir / "empty.txt", 64, GpsFileHead::First, 0, ""},
        {"missing", dir / "none.txt", 64, GpsFileHead::First, -ENOENT, ""},
        {"a FIFO (would block)", dir / "fifo.gps", 64, GpsFileHead::First, -EINVAL, ""},
        {"a folder", dir / "folder.gps", 64, GpsFileHead::First, -EINVAL, ""},
        {"a link to a device", dir / "zero.gps", 64, GpsFileHead::First, -EINVAL, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out{'x'};
        EXPECT_EQ(gps_file_read_head(c.path.c_str(), c.most, c.rule, &out), c.rc) << c.what;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.what;
    }
}
