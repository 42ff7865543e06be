// The GPX of trips: `wayloom --export-gpx DIR` (or several files) and the
// window's "导出GPX". One document, one <trk> per trip in time order, one
// <trkseg> per clip (its front channel's track, else its rear's), with the
// fields the GPS component keeps (UTC, speed, course, altitude).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "clip_info.h"
#include "gps/external_clip.h"
#include "gps/export_report.h"
#include "trip_group.h"

// Writes `trips` of `clips` to `out`. Trips and clips without fixes are left
// out. Returns 0, or -1 when writing failed. Pure apart from `out`.
int trip_write_gpx(const std::vector<ClipInfo>& clips, const std::vector<Trip>& trips, FILE* out);

// The whole command: reads the folders and files of `paths`, groups their
// clips and writes the GPX to `out`. The report names each clip that cannot
// be read or has no track, and says what failed. Its status: 0 written; 1 no
// video could be read; 2 none has a GPS track; 3 writing failed. Any thread;
// blocking I/O. With `external` (a track from another device) each clip whose
// start meets its fixes takes them in place of its own track
// (clip_external.h), the report has each clip's match line, and status 1
// says that no clip met a fix.
ExportReport trip_export_gpx(const std::vector<std::string>& paths, FILE* out);
ExportReport trip_export_gpx(const std::vector<std::string>& paths, FILE* out,
                             const ExternalTrackFile* external);
