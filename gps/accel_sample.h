// One accelerometer reading as the demuxer hands it over, beside the GPS
// points: a plain record, contiguous in an array.
#pragma once
#include <cstddef>
#include <cstdint>

// Time in seconds on the presentation clock of the file's pictures; the three
// axes in g (standard gravity), in the order and sense the camera stores them
// (a camera lying still reads about 1 g on the axis that points up).
struct AccelSample {
    double time_s;
    float x_g, y_g, z_g;
};

// m/s² per g, for the layouts that store m/s².
constexpr double kStandardGravity = 9.80665;

// A reading beyond this on any axis is no reading (sensors in cameras span
// at most ±16 g); it is dropped with an issue.
constexpr double kMaxAccelG = 16.0;

// Upper bound on the readings kept from one file, so that a forged count can
// never make us allocate without bound (ten hours at 400 Hz is 14.4 million).
constexpr size_t kMaxAccelSamples = 16u * 1024u * 1024u;

// A reading before it has a time, as a record decoder hands it back.
struct AccelAxes {
    bool present = false;
    double g[3] = {0, 0, 0};
};
