// The RIFF-style trailer of the Auto-Vox-style dash cams: after the last
// QuickTime box, chunks of a four-cc, a u32 LE length and the data ("gpsa",
// "gps0", "gsen", "gsea"; four NULs end the list). A "gps0" chunk holds
// 40-byte little-endian records: "AITG", f64 latitude and f64 longitude
// (unsigned ddmm.mmmm), four unknown bytes, u16 speed (knots) at 0x18, u8
// year-1900, month, day, hour, minute, second (UTC) at 0x1A, u8 course / 2
// at 0x20, u8 1 = N / 2 = S at 0x21, 1 = E / 2 = W at 0x22, one byte, and
// u32 milliseconds since the start of the video at 0x24. A "gsen" chunk
// holds 12-byte accelerometer records: "AITS", i8 x, y, z in 1/24 g (the
// scale is a guess no camera maker has confirmed), one byte, u32 LE
// milliseconds since the start of the video; into track->accel.
//
// Time stamps: the record's milliseconds after the first picture.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

// Parses the chunks in [data, data + size); appends to *track. Pure.
void riff_trailer_parse(const uint8_t* data, size_t size, int64_t base, int64_t start_us,
                        GpsTrack* track);

// Finds the trailer after the top-level boxes and parses it (at most 32 MB).
// Returns true when fixes were found.
bool riff_trailer_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
