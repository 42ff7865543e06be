// Reading the "freeGPS " blocks that the mdat scan found (no 'gps ' index):
// these are decoded as the index-less variants of freegps_records.h, in file
// order, as one of them (the ring buffer) depends on the blocks before it.
//
// Time stamps: a block's time is `block_time_us(block)` (see novatek.h);
// several records of one block are spread by their UTC after the block's
// first, or share its time without one.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"
#include "novatek.h"

#include <functional>
#include <vector>

// Reads each block (at most 64 KiB of it) and adds its valid fixes to
// *track; damaged blocks become issues. Any thread; blocking reads.
void freegps_read_scanned(const GpsFile* file, const std::vector<NovatekBlock>& blocks,
                          const std::function<int64_t(const NovatekBlock&)>& block_time_us,
                          GpsTrack* track);
