// The demuxer open call that attaches a file's GPS track.
//
// Both the playback engine and the track loader open files only through
// demuxer_open/demuxer_close, so both see the same points.
//
// Every name is a file on disk: media are opened through FFmpeg's "file"
// protocol alone (a "file:" prefix and a protocol whitelist of "file"), so a
// file named "pipe:0.mp4" is that file, and an address such as
// "http://host/x.mp4" is refused unless a local file has that name. The
// input must be a regular file or a block device: a FIFO, a terminal or a
// directory is refused before anything opens it, so nothing blocks.
#pragma once
#include "gps_point.h"

#include <cstddef>

extern "C" {
#include <libavformat/avformat.h>
}

// A libavformat context plus the GPS track found in the same file.
// Owns both; valid and unchanged from a successful demuxer_open to demuxer_close.
struct DemuxerContext {
    AVFormatContext* format; // owned; callers may set interrupt_callback before the open
    int32_t gps_point_count; // below 1: the file has no GPS data
    GpsPoint* gps_points;    // owned; read only when gps_point_count >= 1
};

// Our own refusals, beside FFmpeg's error codes.
#define DEMUXER_ERROR_NOT_REGULAR FFERRTAG('W', 'N', 'R', 'G') // FIFO, device, directory
#define DEMUXER_ERROR_ADDRESS FFERRTAG('W', 'A', 'D', 'R')     // a URL, no such local file

// Allocates an unopened context (format allocated, no track). Null when out of memory.
DemuxerContext* demuxer_alloc();

// Opens `path` like avformat_open_input (forced format and options may be null)
// and, before returning success, attaches the GPS track.
// On failure returns a negative error code (FFmpeg's, or DEMUXER_ERROR_*),
// frees *ctx and sets it to null. Any thread; blocking file I/O.
int demuxer_open(DemuxerContext** ctx, const char* path, const AVInputFormat* format,
                 AVDictionary** options);

// Closes the input and frees the track and the context; sets *ctx to null. Null is fine.
void demuxer_close(DemuxerContext** ctx);

// avformat_open_input for a local file, with the checks above; *format may
// be a context allocated by the caller or null. Same contract as
// avformat_open_input (frees *format on failure). Any thread.
int demuxer_open_input(AVFormatContext** format, const char* path, const AVInputFormat* forced,
                       AVDictionary** options);

// 0 when `path` names a regular file or a block device; else AVERROR(errno)
// of stat, DEMUXER_ERROR_ADDRESS or DEMUXER_ERROR_NOT_REGULAR. Never opens it.
int demuxer_check_path(const char* path);

// The reason for a failed open, as a user reads it: "no such file", "not a
// regular file", ..., or the demuxer's own text. Pure function.
void demuxer_error_text(int error, char* text, size_t size);
