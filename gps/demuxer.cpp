#include "demuxer.h"

#include "accel_series.h"
#include "gps_track.h"

#include <cstdlib>
#include <ctime>
#include <new>
#include <utility>
#include <vector>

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
    // The file's track, read once: its cursor holds the fixes and the
    // accelerometer readings; a file without a fix has no cursor, and its
    // readings (a receiver without a lock) are kept here alone.
    std::vector<AccelSample> without_fix;
    if (!c->track) {
        GpsTrack found;
        gps_track_collect(path, c->format, &found);
        if (found.fixes.empty())
            without_fix = std::move(found.accel);
        else
            c->track = track_cursor_make(std::move(found), c->format, path,
                                         static_cast<int64_t>(std::time(nullptr)) * 1000000);
    }
    // Out of memory for the records: the file still plays, without them.
    if (c->track)
        track_cursor_records(*c->track, &c->gps_points, &c->gps_point_count);
    gps_accel_copy(c->track ? c->track->accel : without_fix, &c->accel_samples,
                   &c->accel_sample_count);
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
