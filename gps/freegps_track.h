// "freeGPS " blocks stored as the samples of a track (the 'gps ' handler) by
// Novatek-style cameras that write no 'gps ' index: the first data track whose
// first sample starts like a block (u32 BE size, "freeGPS "). Each sample is
// read as an indexed block (freegps_records.h), only as far as its record
// goes, at the offsets and sizes of the demuxer's sample table.
//
// Time stamps: the sample's presentation time (edit lists applied by the
// demuxer, so on the video's clock).
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

struct AVFormatContext;

// Returns true when such a track gave fixes. Damaged samples become issues.
// Any thread; blocking file reads.
bool freegps_track_read(const AVFormatContext* format, const GpsFile* file, GpsTrack* track);
