/*
 * Mixes palette-coded subtitle bitmaps into a picture's three planes, rectangle by rectangle. Each
 * rectangle is first fitted into the picture, then luma is blended pixel by pixel and chroma once
 * per 2 x 2 block. Both passes look colours up through the same palette lookup, which takes
 * picture coordinates and is valid only inside the fitted rectangle.
 */
#include "subtitle_blend.h"

#include <algorithm>

namespace
{

// What an index past the palette reads as: transparent black (Y 16, U = V = 128).
constexpr uint32_t transparent_entry = 0x00108080u;

struct Clipped {
    int x, y, w, h;
};

// Moves a rectangle that sticks out instead of cutting it: in a 720 wide picture, x 700 with w 100
// becomes x 620. Only one larger than the picture loses columns or rows, at its right or bottom. A
// negative size becomes 0, which the caller skips.
Clipped clip_to_picture(const AVSubtitleRect* rect, int width, int height)
{
    Clipped c;
    c.w = std::clamp(rect->w, 0, width);
    c.h = std::clamp(rect->h, 0, height);
    c.x = std::clamp(rect->x, 0, width - c.w);
    c.y = std::clamp(rect->y, 0, height - c.h);
    return c;
}

} // namespace

void blend_subtitle_rect(const YuvPlanes* planes, const AVSubtitleRect* rect, int picture_width,
                         int picture_height)
{
    if (!planes || !rect || rect->type != SUBTITLE_BITMAP || !rect->data[0] || !rect->data[1] ||
        rect->nb_colors <= 0 || picture_width <= 0 || picture_height <= 0)
        return;
    const Clipped c = clip_to_picture(rect, picture_width, picture_height);
    if (c.w == 0 || c.h == 0)
        return;
    const auto* palette = reinterpret_cast<const uint32_t*>(rect->data[1]);
    const int colours = std::min(rect->nb_colors, 256);
    const uint8_t* bitmap = rect->data[0];
    const int stride = rect->linesize[0];
    // Palette entry of picture pixel (px, py), which must be covered.
    auto entry = [&](int px, int py) {
        const int index = bitmap[(py - c.y) * stride + (px - c.x)];
        return index < colours ? palette[index] : transparent_entry;
    };

    for (int py = c.y; py < c.y + c.h; ++py) {
        uint8_t* row = planes->data[0] + py * planes->linesize[0];
        for (int px = c.x; px < c.x + c.w; ++px) {
            const uint32_t e = entry(px, py);
            const int a = int(e >> 24);
            const int ys = int((e >> 16) & 0xff);
            // Alpha 255 replaces the sample and 0 keeps it; Y 235 at alpha 128 over 16 gives 32112
            // / 255 = 125.
            row[px] = uint8_t((ys * a + row[px] * (255 - a)) / 255);
        }
    }

    // Chroma samples whose 2 x 2 block meets the rectangle.
    for (int r = c.y / 2; r <= (c.y + c.h - 1) / 2; ++r) {
        uint8_t* u_row = planes->data[1] + r * planes->linesize[1];
        uint8_t* v_row = planes->data[2] + r * planes->linesize[2];
        // Keeps the block's pixels within the rectangle: rows 3 to 6 touch chroma rows 1 to 3, and
        // chroma row 1 then reads row 3 alone.
        const int y0 = std::max(2 * r, c.y), y1 = std::min(2 * r + 1, c.y + c.h - 1);
        for (int col = c.x / 2; col <= (c.x + c.w - 1) / 2; ++col) {
            const int x0 = std::max(2 * col, c.x), x1 = std::min(2 * col + 1, c.x + c.w - 1);
            int n = 0, a_sum = 0, u_sum = 0, v_sum = 0;
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    const uint32_t e = entry(px, py);
                    ++n;
                    a_sum += int(e >> 24);
                    u_sum += int((e >> 8) & 0xff);
                    v_sum += int(e & 0xff);
                }
            // Alpha is divided by 4 even when fewer pixels are covered, so a partly covered block
            // is tinted less, while the colour is averaged over the n covered ones. One opaque
            // pixel with U 200 over 128 has a = 63 and gives 37176 / 255 = 145.
            const int a = a_sum >> 2;
            u_row[col] = uint8_t((u_sum * a + n * u_row[col] * (255 - a)) / (255 * n));
            v_row[col] = uint8_t((v_sum * a + n * v_row[col] * (255 - a)) / (255 * n));
        }
    }
}

int blend_subtitle(const YuvPlanes* planes, const AVSubtitle* subtitle, int picture_width,
                   int picture_height)
{
    if (!subtitle)
        return 0;
    for (unsigned i = 0; i < subtitle->num_rects; ++i)
        blend_subtitle_rect(planes, subtitle->rects[i], picture_width, picture_height);
    return int(subtitle->num_rects);
}
