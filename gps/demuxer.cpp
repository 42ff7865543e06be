#include "demuxer.h"

#include "accel_series.h"
#include "gps_track.h"

#include <cstdlib>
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
    // Out of memory for the records: the file still plays, without them.
    if (c->track)
        track_cursor_records(*c->track, &c->gps_points, &c->gps_point_count);
    if (c->track) {
        gps_accel_copy(c->track->accel, &c->accel_samples, &c->accel_sample_count);
    } else {
        // No fix: the readings may still be there (a receiver without a lock).
        GpsTrack alone;
        gps_track_collect(path, c->format, &alone);
        gps_accel_copy(alone.accel, &c->accel_samples, &c->accel_sample_count);
    }
    return 0;
}

void demuxer_close(DemuxerContext** ctx)
{
    if (!ctx || !*ctx)
        return;
    avformat_close_input(&(*ctx)->format);
    std::free((*ctx)->gps_points);
    std::free((*ctx)->accel_samples);
    delete *ctx;
    *ctx = nullptr;
}
