// Sidecar files beside the video with the same base name.
//
// Time stamps:
// - .nmea / .log and .gpx carry UTC only: each fix is placed at (its UTC - the
//   first fix's UTC) after `start_us`, the first picture's time. GPX points
//   without a time are one second apart. NMEA logs without a date roll over at
//   midnight.
// - .srt: see srt_telemetry.h (the cue's start time, or its date line).
#pragma once
#include "gps_fix.h"

#include <string>

// Parsers over the text of one sidecar; append to *track. Pure functions.
void sidecar_parse_nmea(const char* text, size_t len, int64_t start_us, GpsTrack* track);
void sidecar_parse_gpx(const char* text, size_t len, int64_t start_us, GpsTrack* track);
void sidecar_parse_srt(const char* text, size_t len, GpsTrack* track);

// Looks for `<base>.nmea`, `.log`, `.gpx`, `.srt` (either case) beside
// `video_path` and parses the first one with fixes; only regular files are
// opened. Reads at most the first 64 MB of a sidecar; a larger one gets an
// issue in the track and a warning in the FFmpeg log. An NMEA log is read a
// piece at a time, so only its fixes are held in memory.
// Returns true when one was found; *sidecar_path gets its path.
bool sidecar_read(const char* video_path, int64_t start_us, GpsTrack* track,
                  std::string* sidecar_path);
