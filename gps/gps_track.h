// Finds and reads the GPS track of an opened file.
#pragma once
#include "gps_point.h"

struct AVFormatContext;

// Reads the track of the file at `path`, already opened as `format`.
// On return *points is a malloc'd array owned by the caller (free()) or null,
// and *count its length (0 when the file has no track). Never fails the open:
// a damaged track yields the points that were valid.
void gps_track_read(const char* path, AVFormatContext* format, GpsPoint** points,
                    int32_t* count);
