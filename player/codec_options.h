// Per-stream selection of decoder options, and the engine's error logger.
// Pure functions over library objects; any thread.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

// The entries of `options` that apply to decoder `codec` (found from `codec_id` when
// null) of `stream`. Keys "name:spec" apply when the stream matches spec; a key with
// the media letter ("v", "a", "s") in front names a generic option of that kind.
// Returns a new dictionary owned by the caller (null when nothing applies or on an
// invalid specifier).
AVDictionary* filter_codec_options(AVDictionary* options, AVCodecID codec_id,
                                   AVFormatContext* context, AVStream* stream,
                                   const AVCodec* codec);

// One filtered dictionary per stream of `context` (for avformat_find_stream_info).
// Null when the input has no streams or on no memory. The caller frees each entry
// with av_dict_free and the array with av_freep.
AVDictionary** stream_info_options(AVFormatContext* context, AVDictionary* options);

// avformat_match_stream_specifier, logging an invalid specifier.
int check_specifier(AVFormatContext* context, AVStream* stream, const char* spec);

// Logs "name: text of code" at error level.
void log_error(const char* name, int code);
