// Blending of bitmap subtitle rectangles into YUV 4:2:0 pictures. The palettes
// must already hold YUVA entries (subtitle_convert.h): alpha in bits 24-31, Y in
// 16-23, U (Cb) in 8-15, V (Cr) in 0-7. Integer arithmetic only, in place.
//
// Integration: show_picture (display.cpp, event-loop thread) calls
// blend_due_subtitle_on_overlay (subtitle_overlay.h), which locks the YV12
// overlay, describes its planes in Y, U, V order (the overlay stores V before U)
// and blends the current subtitle of the subpicture queue.
#pragma once
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

// Three planes of one picture: 0 = Y (full size), 1 = U, 2 = V (half width and
// height, rounded up). Not owned.
struct YuvPlanes {
    uint8_t* data[3];
    int linesize[3];
};

// Blends one rectangle into the planes of a picture_width x picture_height
// picture. The rectangle is clipped to the picture (size first, then its origin
// moved so it lies inside); bitmap pixel (i, j) lands on (x + i, y + j) of the
// clipped origin. Each chroma sample is blended once from the covered pixels of its
// 2 x 2 block. Pixels outside the rectangle stay as they are. A bitmap index past
// the palette counts as fully transparent. Rectangles that are not bitmaps, or
// have no bitmap or palette, are skipped. Any thread; the caller owns the planes.
void blend_subtitle_rect(const YuvPlanes* planes, const AVSubtitleRect* rect, int picture_width,
                         int picture_height);

// Every rectangle of `subtitle` in order; returns the number of rectangles given
// (0 for an empty subtitle).
int blend_subtitle(const YuvPlanes* planes, const AVSubtitle* subtitle, int picture_width,
                   int picture_height);
