// Finding the GPS point that belongs to a picture: the first point in array order
// whose time stamp lies strictly within 20 000 us of the picture time.
//
// An index sorted by time with a minimum tree over array positions answers each
// lookup in O(log n), so hours-long tracks cost nothing per picture.
#pragma once
#include "gps/gps_point.h"

#include <cstdint>

constexpr int64_t GPS_MATCH_WINDOW_US = 20000;

struct GpsIndex;

// Builds the index over `count` points (borrowed; must outlive the index). Null for
// count < 1 or no memory. Any thread; the caller owns the result.
GpsIndex* gps_index_build(const GpsPoint* points, int32_t count);
void gps_index_free(GpsIndex* index);

// Array position of the first point with |time_us - t_us| < 20000, or -1.
// Read-only on the index; any thread.
int32_t gps_index_find(const GpsIndex* index, int64_t t_us);
