// The Pittasoft-style accelerometer records ('3gf '): a run of 10-byte
// big-endian records, u32 time code in milliseconds since the recording's
// start, then i16 x, y, z in tenths of g. A time code of 0xFFFFFFFF ends the
// run. They come as a sub-box of the top-level 'free' container beside the
// NMEA lines (nmea_box.h), or as a sidecar file (accel_sidecar.h).
//
// Time stamps: `start_us` + the time code.
#pragma once
#include "byte_view.h"
#include "gps_fix.h"

// Appends the readings of `records` to track->accel; a run that ends inside
// a record, or a time code going backwards, is an issue at `base_offset` +
// the record's offset (the readings before it are kept). Pure function.
void accel_3gf_parse(ByteView records, int64_t base_offset, int64_t start_us, GpsTrack* track);
