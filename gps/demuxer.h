// The demuxer open call that attaches a file's GPS track.
//
// Both the playback engine and the track loader open files only through
// demuxer_open/demuxer_close, so both see the same points.
#pragma once
#include "gps_point.h"

extern "C" {
#include <libavformat/avformat.h>
}

// A libavformat context plus the GPS track found in the same file.
// Owns both; valid and unchanged from a successful demuxer_open to demuxer_close.
struct DemuxerContext {
    AVFormatContext* format;  // owned; callers may set interrupt_callback before the open
    int32_t gps_point_count;  // below 1: the file has no GPS data
    GpsPoint* gps_points;     // owned; read only when gps_point_count >= 1
};

// Allocates an unopened context (format allocated, no track). Null when out of memory.
DemuxerContext* demuxer_alloc();

// Opens `path` like avformat_open_input (forced format and options may be null)
// and, before returning success, attaches the GPS track.
// On failure returns a negative FFmpeg error code, frees *ctx and sets it to null.
// Any thread; blocking file I/O.
int demuxer_open(DemuxerContext** ctx, const char* path, const AVInputFormat* format,
                 AVDictionary** options);

// Closes the input and frees the track and the context; sets *ctx to null. Null is fine.
void demuxer_close(DemuxerContext** ctx);
