#include "demuxer.h"

#include "gps_track.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

namespace
{

// "scheme://..." with a scheme of letters, digits, '+', '-', '.'.
bool looks_like_address(const char* path)
{
    const char* p = path;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
           *p == '+' || *p == '-' || *p == '.')
        ++p;
    return p > path && std::strncmp(p, "://", 3) == 0;
}

} // namespace

int demuxer_check_path(const char* path)
{
    if (!path || !*path)
        return AVERROR(ENOENT);
    struct stat st;
    if (stat(path, &st) != 0) {
        const int e = errno;
        if (e == ENOENT && looks_like_address(path))
            return DEMUXER_ERROR_ADDRESS;
        return AVERROR(e);
    }
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
        return DEMUXER_ERROR_NOT_REGULAR;
    return 0;
}

void demuxer_error_text(int error, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    const char* own = nullptr;
    if (error == DEMUXER_ERROR_NOT_REGULAR)
        own = "not a regular file";
    else if (error == DEMUXER_ERROR_ADDRESS)
        own = "an address, not a file on disk (only local files are opened)";
    else if (error == AVERROR(ENOENT))
        own = "no such file";
    if (own) {
        std::snprintf(text, size, "%s", own);
        return;
    }
    if (av_strerror(error, text, size) < 0)
        std::snprintf(text, size, "%s", std::strerror(AVUNERROR(error)));
}

int demuxer_open_input(AVFormatContext** format, const char* path, const AVInputFormat* forced,
                       AVDictionary** options)
{
    const int checked = demuxer_check_path(path);
    if (checked < 0) {
        avformat_free_context(*format);
        *format = nullptr;
        return checked;
    }
    if (!*format)
        *format = avformat_alloc_context();
    if (!*format)
        return AVERROR(ENOMEM);
    av_freep(&(*format)->protocol_whitelist);
    (*format)->protocol_whitelist = av_strdup("file");
    if (!(*format)->protocol_whitelist) {
        avformat_free_context(*format);
        *format = nullptr;
        return AVERROR(ENOMEM);
    }
    // The prefix makes the name a file name whatever it looks like.
    const std::string url = std::string("file:") + path;
    return avformat_open_input(format, url.c_str(), forced, options);
}

DemuxerContext* demuxer_alloc()
{
    auto* ctx = static_cast<DemuxerContext*>(std::calloc(1, sizeof(DemuxerContext)));
    if (!ctx)
        return nullptr;
    ctx->format = avformat_alloc_context();
    if (!ctx->format) {
        std::free(ctx);
        return nullptr;
    }
    return ctx;
}

int demuxer_open(DemuxerContext** ctx, const char* path, const AVInputFormat* format,
                 AVDictionary** options)
{
    if (!ctx)
        return AVERROR(EINVAL);
    if (!*ctx)
        *ctx = demuxer_alloc();
    if (!*ctx)
        return AVERROR(ENOMEM);
    // Frees the format context itself on failure.
    int ret = demuxer_open_input(&(*ctx)->format, path, format, options);
    if (ret < 0) {
        std::free(*ctx);
        *ctx = nullptr;
        return ret;
    }
    gps_track_read(path, (*ctx)->format, &(*ctx)->gps_points, &(*ctx)->gps_point_count);
    return 0;
}

void demuxer_close(DemuxerContext** ctx)
{
    if (!ctx || !*ctx)
        return;
    avformat_close_input(&(*ctx)->format);
    std::free((*ctx)->gps_points);
    std::free(*ctx);
    *ctx = nullptr;
}
