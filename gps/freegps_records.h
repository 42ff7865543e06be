// The records inside "freeGPS " blocks, for every variant the Novatek-style
// cameras and their derivatives write. A block starts with its box header:
// u32 BE size, "free", "GPS " (so offsets below count from the size field).
//
// Blocks listed by a 'gps ' index (one record each), tried in this order:
// - encrypted ASCII: bytes 0x12..0x19 are aa aa f2 e1 f0 ee 54 54; the bytes
//   from 0x12 XOR 0xAA (at most 0x101) give ASCII: at +8 "yyyymmddhhmmss",
//   at +38 N|S and 8 digits of ddmm.mmmm x 1e4, E|W and 9 digits of
//   dddmm.mmmm x 1e4, then optionally 8 digits of speed in km/h (else a sign,
//   four digits and three digits of km/h at +57). UTC.
// - NMEA: 14 ASCII digits (camera date) at 0x34, then RMC/GGA text.
// - "A119-style": u32 LE h, m, s, year, month, day at 0x10; NULs at
//   0x25..0x27; 'A', N|S, E|W at 0x28; f32 LE ddmm lat, lon, speed (knots),
//   course at 0x2C. A year of 2000 or more is the camera's local time (the
//   Kenwood-style quirk), so no UTC is given; below 2000 it counts from 2000.
// - "gpmd chunk" (Kingslim-style, also inside a 'gpmd' track): no box
//   header; u32 LE h, m, s, year, month, day at 0; NULs at 0x15..0x17; 'A',
//   N|S, E|W at 0x18; f32 LE lat, lon (their magnitudes, as ddmm), speed
//   (knots), course at 0x1C.
// - Akaso-style: u32 LE h, m, s at 0x30; 'A' u32 at 0x3C; f32 lat at 0x40,
//   N|S u32 at 0x44, f32 lon at 0x48, E|W u32 at 0x4C; f32 speed (km/h) at
//   0x50, f32 course - 180 at 0x54; u32 year, month, day at 0x58.
// - "+16 text": at 0x3C, 80 bytes of an RMC sentence with 16 added to each
//   byte ("4W`b]S<" is "$GPRMC,"); needs 140 bytes.
// - F7N-style: u32 LE h, m, s, year, month, day at 0x30 (month 1-12 and day
//   1-31 checked at 0x40/0x44); 'A', N|S, E|W, five NULs at 0x48; f64 LE lat
//   and lon at 0x50 taken as decimal degrees; f32 speed (km/h) at 0x60 and
//   course - 180 at 0x64. The year is stored as is.
// - u32 0xAC at 0x0C: an encryption not known; no fix.
// - Vantrue-S1-style: 'A', N|S, E|W, NUL at 0x40; u32 LE year, month, day,
//   h, m, s at 0x44; f32 LE ddmm lon at 0x5C, lat at 0x60, speed (knots) at
//   0x64, course at 0x68, altitude at 0x6C.
// - "1J" (the most common): u32 LE h, m, s, year-2000, month, day at 0x30;
//   'A'|'V', N|S, E|W at 0x48; f32 LE ddmm lat, lon, speed (knots), course
//   at 0x4C; f64 ddmm lat/lon at 0x70/0x80 and altitude at 0xA0, used when
//   they agree with the floats to 0.001.
//
// Blocks found by scanning mdat without an index (the older firmware), tried
// in this order (one block may hold several records):
// - "ATC" at 0x45: a ring buffer of 52-byte records from 0x30, each XORed
//   with keys at +0x14 (bytes 0..0x14, 0x18..0x1B) and +0x1C (0x1C,
//   0x20..0x32); then h-1, m, s bytes at +0x0D, i32 LE lat x 1e7 at +0x10,
//   lon x 1e7 at +0x18, speed x 100 m/s at +0x20, i16 course x 100 at +0x24,
//   altitude x 1000 at +0x28, u16 year, month, day at +0x2C. Only records
//   newer than the last one taken count: the buffer wraps and holds older
//   records again and again.
// - type 2: 'A' at 0x3C, N|S at 0x48, E|W at 0x58: u32 h, m, s at 0x30, f64
//   ddmm lat 0x40, lon 0x50, speed (knots) 0x60, course 0x68, u32 year-2000,
//   month, day at 0x70.
// - type 3 and 3b: 'A', N|S, E|W at 0x48, u32 h..day at 0x30 as in 1J;
//   3b ("IQS" at 0x10) has i32 degrees x 1e7 at 0x4C/0x50, speed x 100 m/s
//   at 0x54 and f32 altitude x 1000 at 0x58; type 3 is 1J's floats.
// - 'A' u32 at 0x3C, N|S 0x44, E|W 0x4C (block of 112 or more): f32 ddmm at
//   0x40/0x48, speed (km/h) 0x50, course 0x54, u32 h, m, s at 0x30 and
//   year, month, day at 0x58.
// - doubles at 0x20: 'A' at 0x1C, N|S at 0x28, E|W at 0x38: u32 h, m, s at
//   0x10, f64 ddmm at 0x20/0x30, speed (knots) 0x40, course 0x48, u32 year,
//   month, day at 0x50.
// - 512G-style binary: big-endian 32-byte records from 0x32: u16 speed x 100
//   m/s, i16 course x 100, u16 year, u8 month, day, hour, minute, u16
//   seconds x 10, a byte, i32 lat x 1e7, lon x 1e7; the list ends at the
//   first record with a date out of range.
//
// Accelerometer readings (NovatekRecord::accel_g, in g), where a variant has
// them: encrypted ASCII, three times a sign and 3 digits (1/100 g) at +65 of
// the text (or at +173); NMEA, three i32 LE (1/256 g) at 0x44 when the text
// starts after them; A119-style, three i32 LE (1/256 g) at 0x3C unless zero
// or the u16 counter 1..6; "gpmd chunk", three f32 LE at 0x2C; Vantrue-S1,
// three i32 LE (1/1000 g) at 0x70; of the scanned ones, type 2 at 0x7C, the
// 112-byte one at 0x64 and the doubles one at 0x5C (three i32 LE, 1/1000 g),
// and the time-less records, three i32 LE at +20 taken as they are.
//
// Time stamps: see novatek.h (the blocks carry only UTC).
#pragma once
#include "byte_view.h"
#include "novatek.h"

#include <vector>

// The fix of a decoded record at `time_us` on the pictures' clock, with its
// motion and UTC. Pure function.
GpsSample freegps_record_fix(const NovatekRecord& r, int64_t time_us);

// Decodes the record of a block listed by an index. Returns false with
// *error when the block holds no known record; a known record without a fix
// returns true with out->valid false. Pure function.
bool freegps_decode_indexed(ByteView block, NovatekRecord* out, const char** error);

// What the scan remembers between blocks: the newest ring-buffer record
// taken, so that the next block's older copies are skipped.
struct FreeGpsScanState {
    int then[6] = {0, 0, 0, 0, 0, 0}; // year, month, day, hour, minute, second
    size_t recent_pos = 0;            // where the newest record sat in the last block
};

// Decodes a block found by the mdat scan; appends its valid records to *out
// (at most kMaxFixes in all). Returns false with *error when the block holds
// no known record. Touches only *state and *out.
bool freegps_decode_scanned(ByteView block, FreeGpsScanState* state,
                            std::vector<NovatekRecord>* out, const char** error);
