// The small drawing of the track a burned-in picture carries: the cut's
// fixes as a line inside a square, north up, and the vehicle's place on it
// as a dot. Drawn straight into a 4:2:0 picture (BT.601 studio range), over
// a darkened square, so that the encoder sees one picture.
// Pure functions over the caller's buffers; any thread.
#pragma once
#include "gps/gps_fix.h"

#include <cstdint>
#include <vector>

// The track projected into a square of `size` pixels (an inner margin
// kept): one point per fix, in pixels from the square's top left corner.
// Longitude is scaled by the cosine of the middle latitude so that the
// drawing keeps the track's shape; a track of one place sits in the middle.
struct TrackDrawing {
    int size = 0;
    std::vector<float> x, y; // per fix, in order
    double lat_mid = 0, lon_mid = 0;
    double px_per_deg_lat = 0, px_per_deg_lon = 0;
};

// Projects the valid fixes of `track` into a square of `size` (>= 8) pixels.
TrackDrawing export_track_drawing(const GpsTrack& track, int size);

// Where (latitude, longitude) falls in the drawing, in its pixels.
void export_track_drawing_place(const TrackDrawing& drawing, double latitude, double longitude,
                                float* x, float* y);

// A 4:2:0 picture's planes (Y full size, U and V half size, rounded up).
struct PlanarPicture {
    uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
    int width = 0, height = 0;
};

// Draws `drawing` with its top left corner at (left, top) of `picture`
// (clipped to it): the square darkened, the track's line in yellow and,
// when `has_place`, a red dot ringed white at (place_x, place_y) of the
// drawing.
void export_draw_track(const TrackDrawing& drawing, bool has_place, float place_x, float place_y,
                       int left, int top, PlanarPicture* picture);
