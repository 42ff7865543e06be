#include "clip_info.h"

#include "gps/demuxer.h"
#include "gps/gps_track.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/parseutils.h>
}

namespace
{

// While a clip is probed, the libraries' own lines about it (a junk file
// gives two or three) are not printed: the caller names the file and the
// reason in one line. Other threads (the player's) log as before.
thread_local bool probing = false;

void probe_log(void* avcl, int level, const char* fmt, va_list vl)
{
    if (!probing)
        av_log_default_callback(avcl, level, fmt, vl);
}

struct QuietProbe {
    QuietProbe()
    {
        static std::once_flag installed;
        std::call_once(installed, [] { av_log_set_callback(probe_log); });
        probing = true;
    }
    ~QuietProbe() { probing = false; }
    QuietProbe(const QuietProbe&) = delete;
    QuietProbe& operator=(const QuietProbe&) = delete;
};

// 2000-01-01T00:00:00Z: cameras whose clock was never set write dates of
// 1904, 1970 or their firmware's year; anything before this is taken as unset.
constexpr int64_t kEarliestUs = 946684800LL * 1000000;

bool plausible(int64_t us)
{
    const int64_t latest = (static_cast<int64_t>(std::time(nullptr)) + 86400) * 1000000;
    return us >= kEarliestUs && us <= latest;
}

void read_container(const char* path, ClipInfo* out, AVFormatContext** format)
{
    // The engine's own open: local regular files only, never an address.
    int err = demuxer_open_input(format, path, nullptr, nullptr);
    if (err < 0) {
        char text[256];
        demuxer_error_text(err, text, sizeof text);
        out->error = text;
        *format = nullptr;
        return;
    }
    AVFormatContext* f = *format;
    // Most camera containers carry the duration in their header; the streams
    // are probed only when they do not.
    if (f->duration <= 0 || f->nb_streams == 0)
        avformat_find_stream_info(f, nullptr);
    bool media = false;
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVMediaType type = f->streams[i]->codecpar->codec_type;
        if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) &&
            f->streams[i]->codecpar->codec_id != AV_CODEC_ID_NONE)
            media = true;
    }
    out->playable = media;
    if (!media)
        out->error = "no video or audio stream";
    if (f->duration > 0)
        out->duration_s = static_cast<double>(f->duration) / AV_TIME_BASE;
    if (const AVDictionaryEntry* e = av_dict_get(f->metadata, "creation_time", nullptr, 0)) {
        int64_t us = 0;
        if (av_parse_time(&us, e->value, 0) == 0 && plausible(us)) {
            out->has_container_start = true;
            out->container_start_us = us;
        }
    }
}

void read_gps_start(ClipInfo* out)
{
    for (const GpsFix& fix : out->track.fixes) {
        if (!fix.has_utc)
            continue;
        const int64_t start = gps_sub_sat(fix.utc_us, fix.time_us);
        if (plausible(fix.utc_us) && plausible(start)) {
            out->has_gps_start = true;
            out->gps_start_us = start;
        }
        return;
    }
}

} // namespace

const char* clip_start_source_name(ClipStartSource source)
{
    switch (source) {
    case kStartFromGps:
        return "GPS";
    case kStartFromContainer:
        return "container";
    case kStartFromName:
        return "file name";
    case kStartFromFileTime:
        return "file time";
    default:
        return "unknown";
    }
}

void clip_probe(const char* path, ClipInfo* out)
{
    *out = ClipInfo{};
    out->path = path;
    clip_name_parse(path, &out->name);
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Named as the engine names it ("no such file", "not a regular file").
        char text[256];
        demuxer_error_text(demuxer_check_path(path), text, sizeof text);
        out->error = text;
        return;
    }
    QuietProbe quiet;
    AVFormatContext* format = nullptr;
    read_container(path, out, &format);
    gps_track_collect(path, format, &out->track);
    out->cursor = track_cursor_make(out->track, format, path,
                                    static_cast<int64_t>(std::time(nullptr)) * 1000000);
    avformat_close_input(&format);
    read_gps_start(out);
    // A camera closes the file when the clip ends: its time is the end.
    const int64_t end_us =
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
    const int64_t start = end_us - static_cast<int64_t>(out->duration_s * 1e6);
    if (plausible(start)) {
        out->has_file_start = true;
        out->file_start_us = start;
    }
}
