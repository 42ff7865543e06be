// Accelerometer records in a file beside the video: the Pittasoft-style
// '.3gf' (the records of accel_3gf.h, the whole file). Named like the '.gps'
// sidecar (sidecar_gps.h): "<base>.3gf", or "<name>_N.3gf" shared by
// "<name>_NF.mp4" and "<name>_NR.mp4".
//
// Time stamps: the first picture's time + the record's time code.
#pragma once
#include "gps_fix.h"

// Finds and reads the sidecar of `video_path` (at most 64 MB of it) into
// track->accel. Returns true when it gave readings. Any thread; blocking I/O.
bool accel_sidecar_read(const char* video_path, int64_t start_us, GpsTrack* track);
