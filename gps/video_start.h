// When the camera says the video began: the container's creation time, or a
// time stamp in the file name (cameras write their own clock there, often
// local time; it is read as UTC, so a zone shows up as a clock offset).
#pragma once
#include <cstdint>
#include <string>

struct AVFormatContext;

// Reads "YYYY?MM?DD?hh?mm?ss" (any one separator or none between the fields,
// e.g. "2024_0309_143000", "20240309-143000", "2024-03-09 14.30.00") or a
// two-digit year before "MMDD" and "hhmmss" ("240309_143000"), the first such
// run of digits in the base name of `path`. Years 2000-2099, and only dates
// that exist (no 29 February outside a leap year). Pure function.
bool gps_time_from_file_name(const std::string& path, int64_t* utc_us);

// Parses an ISO 8601 UTC time as containers store it
// ("2024-03-09T14:30:00.000000Z"; a missing zone is read as UTC). Pure.
bool gps_parse_iso8601(const std::string& text, int64_t* utc_us);

// The video's start: the container's "creation_time" when it lies after 2000,
// else the file name's time stamp. False when neither gives one.
bool gps_video_start_utc(const AVFormatContext* format, const std::string& path, int64_t* utc_us);
