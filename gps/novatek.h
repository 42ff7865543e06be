// The Novatek-style layout: a 'gps ' box in moov lists per-second "freeGPS "
// blocks (u32 BE absolute offset + size each); without that index the blocks
// are found by scanning mdat. The records inside the blocks, in all their
// variants, are described in freegps_records.h.
//
// Time stamps: the blocks carry only UTC, no media time. Where a block sits
// between video samples in mdat, its time is that of the video sample stored
// right after it (the camera writes a second's GPS next to that second's
// pictures); otherwise block i of the index (or i-th found) is at i seconds
// after the first picture.
#pragma once
#include "accel_series.h"
#include "byte_view.h"
#include "gps_file.h"
#include "gps_fix.h"

#include <cstdint>
#include <vector>

struct NovatekRecord {
    bool valid = false; // status 'A' with hemisphere letters and sane coordinates
    double latitude = 0, longitude = 0;
    bool has_utc = false;
    int64_t utc_us = 0;
    GpsMotion extra;        // speed, course, altitude when the variant gives them
    bool has_accel = false; // the variant's accelerometer reading, in g
    double accel_g[3] = {0, 0, 0};
};

// Decodes one indexed block (starting at its box header). Returns false with
// *error when the block is not a recognised record; a void fix returns true
// with valid false. Pure function.
bool novatek_parse_block(ByteView block, NovatekRecord* out, const char** error);

// True when the block has the 1B signature (14 ASCII digits at 0x34).
bool novatek_is_1b(ByteView block);

// One block as located in the file.
struct NovatekBlock {
    int64_t offset = 0;
    int64_t size = 0;
    int64_t index = 0; // position in the 'gps ' list, or order found by the scan
};

// Reads the 'gps ' index box from moov, if present. Entries outside the file
// or too small are reported in `issues` and skipped. Returns false when the
// file has no such box. Reads only the box headers and the index.
bool novatek_read_index(const GpsFile* file, std::vector<NovatekBlock>* blocks, GpsTrack* issues);

// Scans the mdat boxes for blocks. Gives up after the first 20 MB of a file
// without any, so that an ordinary video is not read whole at open.
void novatek_scan_mdat(const GpsFile* file, std::vector<NovatekBlock>* blocks);

// Reads each block and adds its valid fixes (and their accelerometer
// readings) to *track with time stamps from
// `block_time_us(block)`. Pure apart from the file reads.
template <typename TimeFn>
void novatek_read_blocks(const GpsFile* file, const std::vector<NovatekBlock>& blocks,
                         TimeFn block_time_us, GpsTrack* track);

// Non-template worker behind novatek_read_blocks.
bool novatek_read_one(const GpsFile* file, const NovatekBlock& block, NovatekRecord* rec,
                      GpsTrack* issues);

template <typename TimeFn>
void novatek_read_blocks(const GpsFile* file, const std::vector<NovatekBlock>& blocks,
                         TimeFn block_time_us, GpsTrack* track)
{
    for (const NovatekBlock& b : blocks) {
        NovatekRecord rec;
        if (!novatek_read_one(file, b, &rec, track) || !rec.valid)
            continue;
        GpsSample fix(rec.extra);
        fix.latitude = rec.latitude;
        fix.longitude = rec.longitude;
        fix.time_us = block_time_us(b);
        fix.has_utc = rec.has_utc;
        fix.utc_us = rec.utc_us;
        gps_fix_add(track, fix);
        if (rec.has_accel)
            gps_accel_add(track, b.offset, fix.time_us, rec.accel_g[0], rec.accel_g[1],
                          rec.accel_g[2]);
    }
}
