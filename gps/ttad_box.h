// The TomTom-style action cam's moov/udta/TTMD/TTAD box: from byte 76, a
// stream of records, each a type byte and data of a fixed size (0: 12, 1: 4,
// 2: 12, 3: 12, 5: 92, 0xff: 4 bytes; little-endian). 0xff is a time code,
// u32 milliseconds since the start of the video; 5 is a GPS fix: f64 Unix
// time (UTC) at 0, f64 speed (m/s) at 0x0C, f64 altitude (m) at 0x14, f64
// latitude at 0x1C and longitude at 0x24 (decimal degrees), f64 course at
// 0x30; 3 is an accelerometer reading, three i32 in 1/1000 g (into
// track->accel). An unknown type makes the reader skip to the next time code no more
// than 250 ms after the last one (giving up after 256 bytes).
//
// Time stamps: the last time code before the record, after the first picture.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

// Parses the TTAD payload; appends to *track. Pure function.
void ttad_parse(const uint8_t* data, size_t size, int64_t start_us, GpsTrack* track);

// Finds moov/udta/TTMD/TTAD and parses it (at most 64 MB). True when fixes were found.
bool ttad_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
