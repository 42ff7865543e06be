// The top-level 'gps0' box some dash cams write.
// - Plain: 32-byte little-endian records: f64 lat and f64 lon in signed
//   ddmm.mmmm, i32 altitude (m), u16 speed (km/h), u8 year-2000, month, day,
//   hour, minute, second (UTC), u8 course / 2, three unknown bytes. Records
//   with |lat| > 9000 or |lon| > 18000 are skipped.
// - Enciphered: 311-byte records, each the enciphered text record of
//   encrypted_text.h, while they start with 00 00 f2 e1 f0 ee 54 54 98.
//
// Time stamps: the box has no media clock; record i is at i seconds after
// the first picture (the cameras write one a second).
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

// Parses the payload of a 'gps0' box; `base` is its file offset (for issues)
// and `start_us` the first picture's time. Appends to *track. Pure.
void gps0_parse(const uint8_t* data, size_t size, int64_t base, int64_t start_us, GpsTrack* track);

// Finds a top-level 'gps0' box and parses at most 16 MB of it. Returns true
// when fixes were found. Reads only box headers and that box.
bool gps0_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
