// Putting a decoded picture into the planes of an overlay: planar YUV 4:2:0 of the
// picture's own size, planes in Y, U, V order.
//
// Pictures that the decoder already gives in that format are copied plane by plane;
// every other format goes through the converter, which is looked up in (and kept
// in) *scaler with the engine's converter flags. Any thread; touches only the
// frame, the destination planes and *scaler, which belong to the caller.
#pragma once
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

// True when the picture's planes can go into the overlay as they are.
bool picture_copies_straight(const AVFrame* frame);

// Fills dst (Y, U, V; dst[1] and dst[2] may point to scratch planes that are
// thrown away) from frame. 0 on success; -1 when no converter can be had for the
// frame's format (nothing written then).
int convert_picture(SwsContext** scaler, const AVFrame* frame, uint8_t* const dst[4],
                    const int dst_pitch[4]);
