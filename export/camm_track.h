// The track a cut carries: one camm record per fix and one per
// accelerometer reading (camm.h gives the layout) in a metadata track of the
// cut, one sample per moment (a fix and a reading of the same moment share
// one).
//
// libavformat's mp4 muxer writes a data track only under the 'gpmd' sample
// entry; the cut is muxed that way and the entry's four letters are then
// changed to 'camm' (and its handler's name to match) in the finished file,
// which both exiftool and our own reader then take for camm.
// Pure functions apart from export_camm_mark_entry; any thread.
#pragma once
#include "gps/gps_fix.h"

#include <cstdint>
#include <vector>

// Appends one record of `fix` to *out: type 6 (time, 3D fix, position,
// altitude, velocity east/north from the speed and course) when the fix has
// UTC, else type 5 (position and altitude; altitude 0 when not known).
void export_camm_record(const GpsFix& fix, const GpsMotion& motion, std::vector<uint8_t>* out);

// Appends one type 3 record of `sample` (its axes from g to m/s²) to *out.
void export_camm_accel_record(const AccelSample& sample, std::vector<uint8_t>* out);

// In the MP4 at `path` (our own output, opened read-write): renames the
// sample entry of every track whose first entry is 'gpmd' to 'camm' and its
// handler's name. Returns the number of tracks changed, or a negative errno
// (-EINVAL when the file has no readable moov). Blocking file I/O.
int export_camm_mark_entry(const char* path);
