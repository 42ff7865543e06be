// The GPS 'uuid' box in moov of the Garmin-style dash cams: the UUID
// 9b630f8d-6374-40ec-8204-bc5ff5091728, then from byte 33 of the payload
// (UUID included) 20-byte big-endian records: u32 time in seconds since
// 1904 (UTC), u16 speed (mph), six unknown bytes, i32 latitude and i32
// longitude in units of 180 / 2^31 degrees.
//
// Time stamps: the box has no media clock; (the record's time - the first
// record's time) after the first picture.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

// Parses the uuid payload (starting with the UUID); appends to *track. Pure.
void garmin_uuid_parse(const uint8_t* data, size_t size, int64_t start_us, GpsTrack* track);

// Finds that uuid box in moov and parses it (at most 16 MB). True when fixes were
// found.
bool garmin_uuid_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
