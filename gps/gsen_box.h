// The top-level 'gsen' box that the dash cams writing 'gps0' (gps0_box.h)
// put beside it: 3-byte records of i8 x, y, z in 1/16 g.
//
// Time stamps: the box has no clock of its own; record i is at i / 5 seconds
// after the first picture (the cameras sample five times a second).
#pragma once
#include "byte_view.h"
#include "gps_file.h"
#include "gps_fix.h"

constexpr int64_t kGsenStepUs = 200000;

// Appends the records of a 'gsen' payload to track->accel. Pure function.
void gsen_parse(ByteView payload, int64_t base, int64_t start_us, GpsTrack* track);

// Finds a top-level 'gsen' box and parses at most 16 MB of it. Returns true
// when readings were found. Reads only box headers and that box.
bool gsen_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
