// The top-level 'udta' box of the Kenwood-style dash cams: it starts with
// "VIDEO" and 22 'U's, then records, each "\xfe\xfe" and ASCII up to the
// next 0xfe: "yyyymmddhhmmss" (the camera's clock), one byte, a second such
// date, one byte, N|S and the latitude (ddmm.mmmm x 1e4), E|W and the
// longitude (dddmm.mmmm x 1e4), then a sign and four digits of altitude (m),
// the speed in km/h, and accelerometer readings: groups of three signed
// numbers in 1/1000 g ("+006+009+004"), into track->accel.
//
// Time stamps: the box has no media clock; record i is at i seconds after
// the first picture (one a second); a record's n accelerometer readings
// spread evenly over its second.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

// Parses the payload; appends to *track. Pure function.
void kenwood_udta_parse(const uint8_t* data, size_t size, int64_t start_us, GpsTrack* track);

// Finds such a box at the top level and parses it (at most 16 MB). Returns
// true when fixes were found.
bool kenwood_udta_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
