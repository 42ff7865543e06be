/*
 * Computes where a control goes when its dialog's client size has changed, from its registered
 * rectangle and percentages.
 */
#include "layout.h"

#include <cstdint>

CRect LayoutRect(const tagCONTROL& r, int dx, int dy)
{
    // Half of a change of -3 is -150 / 100 = -1 and half of 3 is 1, so shrinking mirrors growing.
    auto share = [](int32_t percent, int32_t delta) -> int32_t { return percent * delta / 100; };
    const CRect& i = r.initial_rect;
    int32_t x = i.left + share(r.x_percent, dx);
    int32_t y = i.top + share(r.y_percent, dy);
    int32_t w = i.Width() + share(r.width_percent, dx);
    int32_t h = i.Height() + share(r.height_percent, dy);
    return CRect(x, y, x + w, y + h);
}
