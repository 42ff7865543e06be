// `wayloom --export-csv FILE`: one row per picture of the video stream with
// the telemetry of that picture, from the clip's track cursor as the window's
// telemetry line has it (track_cursor.h).
#pragma once
#include "export_report.h"
#include "telemetry.h"
#include "track_cursor.h"

#include <cstdint>
#include <cstdio>
#include <vector>

struct ExternalTrackFile;

// The header row.
constexpr const char* kTelemetryCsvHeader =
    "frame,time_s,utc,latitude,longitude,speed_mps,course_deg,altitude_m,fix_index";

// Writes the header and one row per entry of `picture_us` (presentation
// times, in display order): frame number from 0, time in seconds, UTC
// (ISO 8601, empty when unknown), position with 7 decimals, speed, course,
// altitude (empty when unknown) and the nearest fix's index; everything
// after the time is empty when no fix is within reach. Returns 0, or -1 when
// writing failed. Pure apart from `out`.
int gps_write_telemetry_csv(const TrackCursor& cursor, const std::vector<int64_t>& picture_us,
                            FILE* out);
// The same for a bare track, unshifted.
int gps_write_telemetry_csv(const TelemetryTrack& track, const std::vector<int64_t>& picture_us,
                            FILE* out);

// Upper bound on the pictures listed from one file.
constexpr size_t kMaxCsvPictures = 16u * 1024u * 1024u;

// The whole command: opens `path`, reads its track and the presentation times
// of every picture of its first video stream, and writes the CSV to `out`.
// The report's status: 0 written; 1 the file cannot be read or has no video;
// 2 the file has no GPS track; 3 writing failed; its line says why. Any
// thread; blocking I/O. With `external` (a track from another device,
// external_clip.h) the rows come from its fixes within the clip instead of the
// file's own track; status 1
// then says that none lies within it.
ExportReport gps_export_csv(const char* path, FILE* out);
ExportReport gps_export_csv(const char* path, FILE* out, const ExternalTrackFile* external);
