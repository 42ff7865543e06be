// Reading a box's payload, bounded, for the box layouts.
// Any thread; blocking reads through GpsFile.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"
#include "mp4_box.h"

#include <vector>

// The payload of `box` (after its header), at most `max` bytes; an issue on
// *track when the box is larger. False when nothing could be read.
bool box_payload_read(const GpsFile* file, const Mp4Box& box, int64_t max,
                      std::vector<uint8_t>* out, GpsTrack* track);

// Finds the box at `path` (four-ccs, outermost first, e.g. {"moov", "udta"}),
// each the first of its type in its parent. False when one is missing.
bool box_find_path(const GpsFile* file, const uint32_t* path, size_t depth, Mp4Box* box);
