// The '.gps' sidecar of the Pittasoft-style cameras: NMEA lines, each with
// the time it was written as "[milliseconds since 1970]" before the '$'
// ("[1612345678901]$GPRMC,..."). The front and rear videos of one recording,
// "<name>_NF.mp4" and "<name>_NR.mp4", share "<name>_N.gps"; "<base>.gps"
// is looked for too.
//
// Time stamps: (a line's ms - the first line's ms) after the first picture;
// lines without a stamp follow the last one at one-second steps.
#pragma once
#include "gps_fix.h"

#include <cstddef>
#include <string>

// Parses the text; appends to *track. Pure function.
void sidecar_gps_parse(const char* text, size_t len, int64_t start_us, GpsTrack* track);

// Finds and reads the sidecar of `video_path` (at most 64 MB). Returns true
// when one with fixes was found. Blocking I/O.
bool sidecar_gps_read(const char* video_path, int64_t start_us, GpsTrack* track);

// The names to try for `video_path`, in order. Pure function.
std::string sidecar_gps_name(const std::string& video_path, bool shared);
