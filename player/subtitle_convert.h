// Decoding one subtitle packet into a subpicture slot, with the palette
// conversion from RGBA to YUVA that lets the display blend without colour maths.
//
// Integration: called by run_subtitle_decoder (subtitle_decode_loop.h) on the
// subtitle decoder thread, which owns the decoder context while it runs.
#pragma once
#include "subpicture_queue.h"

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

// One palette entry from RGBA (alpha bits 24-31, R 16-23, G 8-15, B 0-7) to YUVA
// (alpha 24-31, Y 16-23, U 8-15, V 0-7): ITU-R BT.601 limited range in 10-bit
// fixed point, alpha unchanged. Pure function.
uint32_t rgba_to_yuva(uint32_t rgba);

// Converts every palette entry of every bitmap rectangle in place. Call once per
// subtitle. Any thread; the caller owns the subtitle.
void convert_subtitle_palettes(AVSubtitle* subtitle);

// True when streams of this codec carry bitmaps (DVD, DVB, PGS, XSUB ...); text
// subtitle streams (SubRip, 3GPP timed text, ASS ...) give false. Pure function.
bool subtitle_codec_is_bitmap(enum AVCodecID codec_id);

// Decodes `packet` (time stamps in `time_base`) with `codec` into slot->subtitle.
// Returns 1 when a bitmap subtitle came out: slot->pts is set (seconds, from the
// subtitle's own pts when it has one, else from the packet's, else 0) and its
// palettes are converted; the slot then owns the subtitle. Returns 0 when there is
// nothing to queue (no output, a text subtitle, or a decoding error, which is
// ignored): the slot holds nothing then. Decoder thread; the packet stays the
// caller's.
int decode_subtitle_packet(AVCodecContext* codec, AVPacket* packet, AVRational time_base,
                           QueuedSubtitle* slot);
