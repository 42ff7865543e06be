// The trailer of Insta360-style 360° cameras: the last 78 bytes of the file
// end with the ASCII magic "8db42d694ccc418790edff439fe026bf" and hold the
// trailer's length (u32 LE at +38) and, at +0, the header of the last record:
// u16 LE id, u32 LE length. Records are stored back to front: a record's
// data sits right before its header, and the header of the record before it
// right before that data. Record 0x700 holds 53-byte GPS entries
// (little-endian): u32 Unix time (UTC), u32 and u16 counters, 'A' (else a void
// fix), f64 latitude, N|S, f64 longitude, E|W (or 'O' for west), f64 speed
// (m/s), f64 course, f64 altitude. Record 0x300 holds the accelerometer and
// gyroscope: entries of a u64 LE time code (ms) then either six u16 LE
// ((v - 0x8000) / 1000; 20 bytes) or six f64 LE (56 bytes), the first three
// the accelerometer in g (into track->accel).
//
// Time stamps: (the entry's UTC - the first entry's) after the first picture;
// for the accelerometer, (its time code - the first one's).
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

// Parses the entries of one 0x700 record; appends to *track. Pure.
void insta360_parse_gps(const uint8_t* data, size_t size, int64_t start_us, bool* have_origin,
                        int64_t* origin_s, GpsTrack* track);

// Parses the entries of one 0x300 record (`base`: its file offset); the
// first entry seen sets the origin of the time codes. Appends to
// track->accel. Pure.
void insta360_parse_accel(const uint8_t* data, size_t size, int64_t base, int64_t start_us,
                          bool* have_origin, uint64_t* origin_ms, GpsTrack* track);

// Reads the trailer's GPS and accelerometer records, if the file has the
// trailer. True when fixes were found. Reads the record headers and those records
// only.
bool insta360_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
