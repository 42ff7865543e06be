// One GPS fix as the demuxer hands it over.
#pragma once
#include <cstdint>

// 16 bytes, contiguous in an array. Coordinates in decimal degrees (south and
// west negative); time_us on the presentation clock of the file's pictures.
struct GpsPoint {
    float latitude;
    float longitude;
    int64_t time_us;
};
static_assert(sizeof(GpsPoint) == 16, "GpsPoint records are 16 bytes with no gaps");
