#include "demuxer.h"

#include "gps_track.h"

#include <cstdlib>
#include <cstring>
#include <new>

DemuxerContext* demuxer_alloc()
{
    auto* ctx = new (std::nothrow) DemuxerContext;
    if (!ctx)
        return nullptr;
    ctx->format = avformat_alloc_context();
    if (!ctx->format) {
        delete ctx;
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
        delete *ctx;
        *ctx = nullptr;
        return ret;
    }
    DemuxerContext* c = *ctx;
    if (!c->track)
        c->track = track_cursor_read(path, c->format);
    if (c->track) {
        const std::vector<GpsPoint> points = track_cursor_points(*c->track);
        c->gps_points = static_cast<GpsPoint*>(std::malloc(points.size() * sizeof(GpsPoint)));
        // Out of memory: the file still plays, without a track.
        if (c->gps_points && !points.empty()) {
            std::memcpy(c->gps_points, points.data(), points.size() * sizeof(GpsPoint));
            c->gps_point_count = static_cast<int32_t>(points.size());
        }
    }
    return 0;
}

void demuxer_close(DemuxerContext** ctx)
{
    if (!ctx || !*ctx)
        return;
    avformat_close_input(&(*ctx)->format);
    std::free((*ctx)->gps_points);
    delete *ctx;
    *ctx = nullptr;
}
