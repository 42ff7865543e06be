// A track recorded by another device (a phone, a GPS logger) for clips whose
// camera has no GPS or lost it: a GPX, NMEA or CSV file with UTC on its
// fixes, matched to a clip by UTC against the clip's start time.
//
// CSV: a header row names the columns (any order, any case; comma, semicolon
// or tab between fields):
//   latitude   lat, latitude
//   longitude  lon, lng, long, longitude
//   time       time, timestamp, utc, datetime, date_time, time_utc: ISO 8601
//              text, or UNIX time in seconds (milliseconds when above 1e11)
//   optional   speed (m/s), speed_kmh or speed_kph, speed_mph; course,
//              bearing or heading (degrees); alt, altitude, elevation, ele or
//              height (metres)
// Wayloom's own `--export-csv` output reads back too (its utc column).
// Pure functions over text, plus one reader of a file: any thread, no locking.
#pragma once
#include "gps_fix.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses CSV text into fixes with UTC (time_us = utc_us); rows without a
// readable time or position become issues naming their line.
void external_track_parse_csv(const char* text, size_t len, GpsTrack* track);

// Reads `path` (a regular file of at most 256 MB; GPX by its .gpx ending or
// its <gpx element, NMEA by its $ sentences, CSV otherwise) into fixes that
// all have UTC, sorted by time. False with *error set ("no such file", "not
// a regular file", "no fixes with a time") when nothing usable is there.
// Blocking I/O.
bool external_track_read(const char* path, GpsTrack* track, std::string* error);

// The fixes of `utc_track` within a clip that starts at `clip_start_utc_us`
// and runs `duration_us`, on the clip's picture clock (time_us = UTC - start),
// with their motion. The source names the file it came from.
void external_track_for_clip(const GpsTrack& utc_track, int64_t clip_start_utc_us,
                             int64_t duration_us, GpsTrack* out);
