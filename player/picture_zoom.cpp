/*
 * Tracks which part of a picture is shown as a scale and a top-left corner in fractions, and turns
 * that into a pixel rectangle. Zooming and panning both change the corner and then clamp it, so
 * the rectangle is computed from a part that lies inside the picture.
 */
#include "picture_zoom.h"

#include <algorithm>
#include <cmath>

namespace
{
// The shown part inside the picture.
void hold_inside(PictureZoom* zoom)
{
    // Needs a scale of at least 1, or the upper bound would be negative. At 2x the part is 0.5
    // wide and left may reach 0.5.
    const double size = 1.0 / zoom->scale;
    zoom->left = std::clamp(zoom->left, 0.0, 1.0 - size);
    zoom->top = std::clamp(zoom->top, 0.0, 1.0 - size);
}

int even_down(double v)
{
    return int(std::floor(v)) & ~1;
}
} // namespace

bool picture_zoom_active(const PictureZoom& zoom)
{
    return zoom.scale > PICTURE_ZOOM_MIN;
}

void picture_zoom_about(PictureZoom* zoom, int notches, double px, double py)
{
    px = std::clamp(px, 0.0, 1.0);
    py = std::clamp(py, 0.0, 1.0);
    const double size = 1.0 / zoom->scale;
    // Taken with the old scale, before it changes. From 1x with the pointer at 0.5, four notches
    // give 2x and left = 0.5 - 0.5 / 2 = 0.25.
    const double at_x = zoom->left + px * size, at_y = zoom->top + py * size;
    double scale = zoom->scale * std::pow(PICTURE_ZOOM_NOTCH, notches);
    // Within a thousandth of a bound counts as the bound, so that notches in
    // and out again come back to exactly 1x.
    if (scale < PICTURE_ZOOM_MIN * 1.001)
        scale = PICTURE_ZOOM_MIN;
    scale = std::min(scale, PICTURE_ZOOM_MAX);
    zoom->scale = scale;
    if (scale == PICTURE_ZOOM_MIN) {
        picture_zoom_reset(zoom);
        return;
    }
    zoom->left = at_x - px / scale;
    zoom->top = at_y - py / scale;
    hold_inside(zoom);
}

void picture_zoom_pan(PictureZoom* zoom, double dx, double dy)
{
    // A drag covers less of the picture the closer the zoom: at 4x, half the width moves left by
    // 0.125.
    const double size = 1.0 / zoom->scale;
    zoom->left -= dx * size;
    zoom->top -= dy * size;
    hold_inside(zoom);
}

void picture_zoom_reset(PictureZoom* zoom)
{
    *zoom = PictureZoom{};
}

SourceRect picture_zoom_source_rect(const PictureZoom& zoom, int width, int height)
{
    SourceRect r;
    if (width < 2 || height < 2 || !picture_zoom_active(zoom)) {
        r.w = width;
        r.h = height;
        return r;
    }
    const double size = 1.0 / zoom.scale;
    // Rounds to the nearest pixel, then down to even: 1080 rows at 8x give 135, then 134. The
    // clamps below keep the corner even and the far edge inside.
    r.w = std::max(2, even_down(width * size + 0.5));
    r.h = std::max(2, even_down(height * size + 0.5));
    r.w = std::min(r.w, width & ~1);
    r.h = std::min(r.h, height & ~1);
    r.x = std::clamp(even_down(zoom.left * width + 0.5), 0, (width - r.w) & ~1);
    r.y = std::clamp(even_down(zoom.top * height + 0.5), 0, (height - r.h) & ~1);
    return r;
}
