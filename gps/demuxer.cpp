#include "demuxer.h"

#include "gps_track.h"

#include <cstdlib>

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
