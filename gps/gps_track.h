// Finds and reads the GPS track of an opened file.
//
// Sources are tried in this order and the first with fixes wins: a GPS track
// of the file (NMEA text, GPMF), the Novatek 'gps ' index or freeGPS blocks in
// mdat, an NMEA text box ('free'/'udta' with 'sttm' and 'gps '), then a
// sidecar file with the same base name. Each parser's header states how its
// time stamps are put on the pictures' presentation clock.
#pragma once
#include "gps_fix.h"
#include "gps_point.h"

struct AVFormatContext;

// Reads the track of the file at `path`, already opened as `format`.
// On return *points is a malloc'd array owned by the caller (free()) or null,
// and *count its length (0 when the file has no track). Never fails the open:
// a damaged track yields the points that were valid. Any thread; blocking I/O.
void gps_track_read(const char* path, AVFormatContext* format, GpsPoint** points,
                    int32_t* count);

// Same search, keeping double precision, UTC and the issues met. `format` may
// be null (then only box layouts and sidecars are read, with no video clock).
// Fixes come sorted by time_us. Returns the number of fixes.
size_t gps_track_collect(const char* path, const AVFormatContext* format, GpsTrack* track);
