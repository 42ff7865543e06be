// The demuxer open call that attaches a file's GPS track.
//
// Both the playback engine and the track loader open files only through
// demuxer_open/demuxer_close, so both see the same points. The track is read
// once, into the clip's track cursor (track_cursor.h); the records are its
// fixes as the demuxer hands them over.
//
// The open goes through the media opener (media/media_open.h): local regular
// files and block devices only, nothing that blocks.
#pragma once
#include "accel_sample.h"
#include "gps_point.h"
#include "media/media_open.h"
#include "track_cursor.h"

#include <cstddef>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

// A libavformat context plus the GPS track found in the same file.
// Owns both; valid and unchanged from a successful demuxer_open to demuxer_close.
struct DemuxerContext {
    AVFormatContext* format = nullptr; // owned; callers may set interrupt_callback before the open
    int32_t gps_point_count = 0;       // below 1: the file has no GPS data
    GpsPoint* gps_points = nullptr;    // owned; read only when gps_point_count >= 1
    // The clip's track cursor, null without a track; shared with whoever
    // shows the track (the engine hands it to the window). A caller that has
    // read the file's track already (a trip's probe) sets it before the open,
    // which then keeps it instead of reading the track again.
    std::shared_ptr<TrackCursor> track;
    // The accelerometer readings of the same file (accel_sample.h), in time
    // order: the cursor's, or the file's own when it has no fix; owned alike.
    int32_t accel_sample_count = 0;       // below 1: the file has none
    AccelSample* accel_samples = nullptr; // owned; read only when accel_sample_count >= 1
};

// The media opener's refusals under the names the GPS code and its tests use.
#define DEMUXER_ERROR_NOT_REGULAR MEDIA_ERROR_NOT_REGULAR
#define DEMUXER_ERROR_ADDRESS MEDIA_ERROR_ADDRESS

// Allocates an unopened context (format allocated, no track). Null when out of memory.
DemuxerContext* demuxer_alloc();

// Opens `path` like avformat_open_input (forced format and options may be null)
// and, before returning success, attaches the GPS track: the cursor already in
// *ctx, or one read from the file, and its fixes as records; and the
// accelerometer readings beside them.
// On failure returns a negative error code (FFmpeg's, or DEMUXER_ERROR_*),
// frees *ctx and sets it to null. Any thread; blocking file I/O.
int demuxer_open(DemuxerContext** ctx, const char* path, const AVInputFormat* format,
                 AVDictionary** options);

// Closes the input and frees the track and the context; sets *ctx to null. Null is fine.
void demuxer_close(DemuxerContext** ctx);

// The media opener's calls (media_open_input, media_check_path,
// media_error_text) under the names the GPS code and its tests use; same
// contracts.
inline int demuxer_open_input(AVFormatContext** format, const char* path,
                              const AVInputFormat* forced, AVDictionary** options)
{
    return media_open_input(format, path, forced, options);
}
inline int demuxer_check_path(const char* path)
{
    return media_check_path(path);
}
inline void demuxer_error_text(int error, char* text, size_t size)
{
    media_error_text(error, text, size);
}
