// Finds and reads the GPS track of an opened file.
//
// The sources are the rows of gps_sources() (gps_sources.cpp), tried in that
// order; the first that gives fixes makes the track. Each parser's header
// states its byte layout and how its time stamps are put on the pictures'
// presentation clock.
#pragma once
#include "gps_fix.h"
#include "gps_point.h"

struct AVFormatContext;

// Reads the track of the file at `path`, already opened as `format`.
// On return *points is a malloc'd array owned by the caller (free()) or null,
// and *count its length (0 when the file has no track). Never fails the open:
// a damaged track yields the points that were valid. Spikes (track_rules.h)
// are left out. Any thread; blocking I/O.
void gps_track_read(const char* path, AVFormatContext* format, GpsPoint** points, int32_t* count);

// Same search, keeping double precision, UTC and the issues met. `format` may
// be null (then only box layouts and sidecars are read, with no video clock).
// Fixes come sorted by time_us, and the accelerometer readings (`accel`, from
// the layout that gave the track, else from the first that had any, else
// from a sidecar; accel_sidecar.h) by time. Returns the number of fixes.
size_t gps_track_collect(const char* path, const AVFormatContext* format, GpsTrack* track);
