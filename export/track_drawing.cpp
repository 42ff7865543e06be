#include "track_drawing.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Yuv {
    uint8_t y, u, v;
};
// BT.601, studio range.
constexpr Yuv kYellow = {210, 16, 146};
constexpr Yuv kRed = {81, 90, 240};
constexpr Yuv kWhite = {235, 128, 128};

// Sets the pixel (x, y) of the picture, and the colour of its 2x2 block.
void put(PlanarPicture* p, int x, int y, Yuv c)
{
    if (x < 0 || y < 0 || x >= p->width || y >= p->height)
        return;
    p->plane[0][size_t(y) * size_t(p->stride[0]) + size_t(x)] = c.y;
    p->plane[1][size_t(y / 2) * size_t(p->stride[1]) + size_t(x / 2)] = c.u;
    p->plane[2][size_t(y / 2) * size_t(p->stride[2]) + size_t(x / 2)] = c.v;
}

// A disc of radius r at (cx, cy).
void disc(PlanarPicture* p, float cx, float cy, float r, Yuv c)
{
    const int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
    const int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            if (dx * dx + dy * dy <= r * r)
                put(p, x, y, c);
        }
}

// A line `width` pixels wide from (ax, ay) to (bx, by): discs along it.
void line(PlanarPicture* p, float ax, float ay, float bx, float by, float width, Yuv c)
{
    const float len = std::hypot(bx - ax, by - ay);
    const int steps = std::max(1, int(std::ceil(len)));
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        disc(p, ax + (bx - ax) * t, ay + (by - ay) * t, width / 2, c);
    }
}
} // namespace

TrackDrawing export_track_drawing(const GpsTrack& track, int size)
{
    TrackDrawing d;
    d.size = std::max(8, size);
    double lat_lo = 90, lat_hi = -90, lon_lo = 180, lon_hi = -180;
    std::vector<const GpsFix*> fixes;
    for (const GpsFix& f : track.fixes)
        if (gps_coordinates_valid(f.latitude, f.longitude)) {
            fixes.push_back(&f);
            lat_lo = std::min(lat_lo, f.latitude);
            lat_hi = std::max(lat_hi, f.latitude);
            lon_lo = std::min(lon_lo, f.longitude);
            lon_hi = std::max(lon_hi, f.longitude);
        }
    if (fixes.empty())
        return d;
    d.lat_mid = (lat_lo + lat_hi) / 2;
    d.lon_mid = (lon_lo + lon_hi) / 2;
    const double cos_lat = std::max(0.01, std::cos(d.lat_mid * M_PI / 180.0));
    // Degrees of latitude the square spans: the larger of the two extents
    // (longitude as ground distance), at least some 50 m so that a car
    // standing still is a dot in the middle and not a scribble.
    const double extent = std::max({lat_hi - lat_lo, (lon_hi - lon_lo) * cos_lat, 0.0005});
    const double inner = double(d.size) * 0.84;
    d.px_per_deg_lat = inner / extent;
    d.px_per_deg_lon = d.px_per_deg_lat * cos_lat;
    for (const GpsFix* f : fixes) {
        float x, y;
        export_track_drawing_place(d, f->latitude, f->longitude, &x, &y);
        d.x.push_back(x);
        d.y.push_back(y);
    }
    return d;
}

void export_track_drawing_place(const TrackDrawing& d, double latitude, double longitude, float* x,
                                float* y)
{
    *x = float(double(d.size) / 2 + (longitude - d.lon_mid) * d.px_per_deg_lon);
    *y = float(double(d.size) / 2 - (latitude - d.lat_mid) * d.px_per_deg_lat);
}

void export_draw_track(const TrackDrawing& d, bool has_place, float place_x, float place_y,
                       int left, int top, PlanarPicture* p)
{
    // The square darkened to some 40 % (and its colour faded), so that the
    // line reads over any picture.
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(p->width, left + d.size), y1 = std::min(p->height, top + d.size);
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = p->plane[0] + size_t(y) * size_t(p->stride[0]);
        for (int x = x0; x < x1; ++x)
            row[x] = uint8_t(16 + (row[x] - 16) * 2 / 5);
    }
    for (int y = y0 / 2; y < (y1 + 1) / 2; ++y)
        for (int k = 1; k < 3; ++k) {
            uint8_t* row = p->plane[k] + size_t(y) * size_t(p->stride[k]);
            for (int x = x0 / 2; x < (x1 + 1) / 2; ++x)
                row[x] = uint8_t(128 + (row[x] - 128) / 3);
        }
    // Everything drawn stays inside the square.
    PlanarPicture clip = *p;
    clip.width = x1;
    clip.height = y1;
    const float width = std::max(1.5f, float(d.size) / 60);
    const auto fx = [&](float x) { return float(left) + x; };
    const auto fy = [&](float y) { return float(top) + y; };
    for (size_t i = 0; i + 1 < d.x.size(); ++i)
        line(&clip, fx(d.x[i]), fy(d.y[i]), fx(d.x[i + 1]), fy(d.y[i + 1]), width, kYellow);
    if (d.x.size() == 1)
        disc(&clip, fx(d.x[0]), fy(d.y[0]), width, kYellow);
    if (has_place) {
        const float r = std::max(3.0f, float(d.size) / 18);
        disc(&clip, fx(place_x), fy(place_y), r + std::max(1.0f, r / 3), kWhite);
        disc(&clip, fx(place_x), fy(place_y), r, kRed);
    }
}
