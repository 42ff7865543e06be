// The one way the program opens a media file.
//
// Every name is a file on disk: media are opened through FFmpeg's "file"
// protocol alone (a protocol whitelist of "file"), so a file named
// "pipe:0.mp4" is that file, and an address such as "http://host/x.mp4" is
// refused unless a local file has that name. The input must be a regular file
// or a block device: a FIFO, a terminal, a character device or a directory is
// refused before anything reads it, and the node checked is the node FFmpeg
// reads (it is opened once, without blocking, and FFmpeg is handed that open
// file), so a name swapped for a FIFO between the check and the open cannot
// block either. A name longer than kMediaPathMax bytes is refused whole.
#pragma once
#include <cstddef>

extern "C" {
#include <libavformat/avformat.h>
}

// Our own refusals, beside FFmpeg's error codes.
#define MEDIA_ERROR_NOT_REGULAR FFERRTAG('W', 'N', 'R', 'G') // FIFO, device, directory
#define MEDIA_ERROR_ADDRESS FFERRTAG('W', 'A', 'D', 'R')     // a URL, no such local file
#define MEDIA_ERROR_PATH_TOO_LONG FFERRTAG('W', 'L', 'N', 'G')

// The longest name opened, in bytes without the terminator (the system's
// PATH_MAX less one).
constexpr size_t kMediaPathMax = 4095;

// 0 when `path` names a regular file or a block device; else AVERROR(errno)
// of stat, MEDIA_ERROR_ADDRESS, MEDIA_ERROR_NOT_REGULAR or
// MEDIA_ERROR_PATH_TOO_LONG. Never opens it. Any thread.
int media_check_path(const char* path);

// avformat_open_input for a local file, with the checks above; *format may be
// a context allocated by the caller (with its interrupt callback set, say) or
// null. Same contract as avformat_open_input: on failure returns a negative
// code (FFmpeg's or MEDIA_ERROR_*) and frees *format and sets it to null; on
// success the caller owns *format and closes it with avformat_close_input.
// Any thread; blocking I/O on regular files only.
int media_open_input(AVFormatContext** format, const char* path, const AVInputFormat* forced,
                     AVDictionary** options);

// The reason for a failed open, as a user reads it: "no such file", "not a
// regular file", ..., or FFmpeg's own text. Writes at most `size` bytes with
// the terminator. Pure function.
void media_error_text(int error, char* text, size_t size);

// Opens `path` as media_open_input does, reads its streams' parameters and
// closes it again: 0 when a playback could open it, else the negative code
// (media_error_text says why). For a check before something that plays is
// given up for it. Any thread; blocking I/O on local files only.
int media_probe(const char* path);
