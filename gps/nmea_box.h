// NMEA lines stored in a box: a top-level 'free' (or a 'udta') whose payload
// is a run of sub-boxes, among them 'sttm' (u64 BE ms since 1970, recording
// start), 'gps ' (lines "[ms since 1970]$GPRMC,...", then NULs) and '3gf '
// (accelerometer records, accel_3gf.h: into track->accel).
//
// Time stamps: the layout's own relative time code, (line ms - sttm ms)
// converted to microseconds. Without 'sttm', relative to the first line's ms.
// Lines without a prefix get index order (one second apart) after the last.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"
#include "mp4_box.h"

// Parses the payload of a container box holding sub-boxes. Returns false when
// it holds no 'gps ' sub-box with NMEA text. `base_offset` is the payload's
// file offset, for issues. Appends fixes to *track. Pure function.
bool nmea_box_parse(const uint8_t* data, size_t size, int64_t base_offset, GpsTrack* track);

// Looks for such a box at the top level and in moov/udta; reads only box
// headers and at most 16 MB of the matching box. Returns true when fixes were found.
bool nmea_box_read(const GpsFile* file, GpsTrack* track);
