// What the export tests share: a scratch folder, running the command as
// main would, the files a folder holds, and the packets of a stream.
#pragma once
#include "export/export_command.h"
#include "export/file_hash.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}
#include "tests/support/scratch_folder.h"
#include "tests/support/slurp.h"

namespace export_test
{

inline std::string fixture(const std::string& name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/" + name;
}

using wayloom_test::slurp;

struct CutRun {
    int status = -1;
    std::string out, err;
};

// export_main over "--cut" and `args`.
inline CutRun run_cut(std::vector<std::string> args)
{
    args.insert(args.begin(), "wayloom");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    CutRun r;
    r.status = export_main(int(args.size()), argv.data(), out, err);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// Every name in `dir`, hidden ones included ("." and ".." left out).
inline std::set<std::string> names_in(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.insert(n);
        }
        closedir(d);
    }
    return names;
}

inline std::string sha256(const std::string& path)
{
    std::string hex;
    export_sha256_file(path, &hex);
    return hex;
}

inline int64_t file_size(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// A scratch folder per test, removed after it.
class ScratchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = wayloom_test::MakeScratchFolder("export");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { wayloom_test::RemoveTree(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

// A packet as the demuxer gives it: its stream's kind, time and bytes.
struct PacketCopy {
    AVMediaType kind;
    int64_t pts_us;
    bool key;
    std::string bytes;
};

// The video and sound packets of `path` in file order.
inline std::vector<PacketCopy> packets_of(const std::string& path)
{
    std::vector<PacketCopy> list;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return list;
    avformat_find_stream_info(fmt, nullptr);
    AVPacket* p = av_packet_alloc();
    while (av_read_frame(fmt, p) >= 0) {
        const AVStream* s = fmt->streams[p->stream_index];
        const AVMediaType kind = s->codecpar->codec_type;
        if (kind == AVMEDIA_TYPE_VIDEO || kind == AVMEDIA_TYPE_AUDIO)
            list.push_back({kind, av_rescale_q(p->pts, s->time_base, AVRational{1, 1000000}),
                            (p->flags & AV_PKT_FLAG_KEY) != 0,
                            std::string(reinterpret_cast<const char*>(p->data), size_t(p->size))});
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&fmt);
    return list;
}

} // namespace export_test
