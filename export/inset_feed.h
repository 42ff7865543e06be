// The burned-in version's inset source (burn_in.h): the other channel's cut,
// decoded beside the picture being drawn and handed to a libavfilter buffer
// source on the drawn picture's clock, in microseconds, only as far as that
// picture, so that the overlay always has the inset's picture of the moment.
// Plain record with free functions; one thread (the burn-in's).
#pragma once
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

struct InsetFeed {
    AVFormatContext* in = nullptr;
    AVCodecContext* dec = nullptr;
    AVFilterContext* src = nullptr; // set by the caller once its graph has the buffer source
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int video = -1;
    int64_t shift_us = 0;       // the drawn picture's clock less the inset's
    int64_t fed_us = INT64_MIN; // the last picture handed on
    bool done = false;          // its end has been handed on
};

// Opens `path` (read-only, through media/) and its video decoder with
// `threads` threads (0: its choice). Returns 0 or an FFmpeg error.
int inset_feed_open(InsetFeed* feed, const std::string& path, int64_t shift_us, int threads);

// The buffer source's arguments for the inset's pictures (size, format,
// the microsecond time base, aspect). Pure.
std::string inset_feed_source_args(const InsetFeed& feed);

// Hands feed->src the inset's pictures up to `until_us` (all of them and
// its end with INT64_MAX). A damaged picture is skipped; a damaged tail
// ends the inset there. Returns 0 or an FFmpeg error.
int inset_feed_until(InsetFeed* feed, int64_t until_us);

// Frees what the feed holds (not src, which its graph owns).
void inset_feed_close(InsetFeed* feed);
