// Adding accelerometer readings to a file's track, with the checks every
// layout shares. Plain functions over the caller's GpsTrack: any thread, no
// locking.
#pragma once
#include "accel_sample.h"
#include "gps_fix.h"

// Appends a reading at `time_us` (presentation clock) with the axes in g.
// A reading that is not finite or beyond ±kMaxAccelG on an axis is dropped
// with an issue at `offset` (the byte offset in the file, or 0); so is one
// past kMaxAccelSamples (without an issue). Returns whether it was kept.
bool gps_accel_add(GpsTrack* track, int64_t offset, int64_t time_us, double x_g, double y_g,
                   double z_g);

// The same for axes in m/s² (divided by kStandardGravity first).
bool gps_accel_add_mps2(GpsTrack* track, int64_t offset, int64_t time_us, double x, double y,
                        double z);

// Stable sort of the readings by time.
void gps_accel_sort(std::vector<AccelSample>* samples);

// The readings as a malloc'd array the caller frees (free()), *count their
// number; null and 0 when there are none or memory runs out.
void gps_accel_copy(const std::vector<AccelSample>& samples, AccelSample** out, int32_t* count);
