// The track of a cut beside it: NAME.gpx (GPX 1.1, as --export-gpx writes
// it), NAME.kml (one KML line of the fixes, with their time span) and
// NAME.csv (one row per picture of the cut, as --export-csv writes it).
// Times are on the cut's clock; UTC stays what the fixes give.
// Any thread; blocking file I/O; each file appears whole or not at all.
#pragma once
#include "gps/gps_fix.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes `track` as a KML 2.2 document to `out`: a placemark named `name`
// with a LineString of the fixes (longitude,latitude[,altitude]) and, when
// every fix has UTC, the TimeSpan of the first and last. Returns 0, or -1
// when writing failed. Pure apart from `out`.
int export_write_kml(const GpsTrack& track, const std::string& name, FILE* out);

// Writes `stem`.gpx, .kml and .csv. `picture_us` are the cut's picture times.
// Appends the paths written to *written. Returns 0, or -1 with *error (one
// line naming the file); what was written before the failure stays.
int export_write_track_files(const GpsTrack& track, const std::vector<int64_t>& picture_us,
                             const std::string& stem, std::vector<std::string>* written,
                             std::string* error);

// Writes `path` through `write` (a temporary name, renamed once whole).
// Returns 0, or -1 with *error.
int export_write_text_file(const std::string& path, int (*write)(FILE* out, const void* data),
                           const void* data, std::string* error);
