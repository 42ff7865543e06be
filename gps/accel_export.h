// `wayloom --export-accel FILE`: the file's accelerometer readings as CSV,
// one row per reading in time order.
#pragma once
#include "accel_sample.h"
#include "export_report.h"

#include <cstddef>
#include <cstdio>

// The header row.
constexpr const char* kAccelCsvHeader = "time_s,x_g,y_g,z_g";

// Writes the header and one row per reading: time in seconds (6 decimals),
// the three axes in g (4 decimals). Returns 0, or -1 when writing failed.
// Pure apart from `out`.
int gps_write_accel_csv(const AccelSample* samples, size_t count, FILE* out);

// The whole command: opens `path` as the player does (demuxer.h) and writes
// its readings to `out`. The report's status: 0 written; 1 the file cannot
// be opened or has no readings (nothing is written to `out`); 3 writing
// failed; its line says why, naming the file. Any thread; blocking I/O.
ExportReport gps_export_accel(const char* path, FILE* out);
// The same beside a track from another device (external_clip.h): the track is
// matched to the clip as for the other exports (status 1 when no fix lies
// within it; the match's line in the report), and the readings are still the
// camera's own, which a track of positions does not have.
struct ExternalTrackFile;
ExportReport gps_export_accel(const char* path, FILE* out, const ExternalTrackFile* external);
