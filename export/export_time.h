// The times of the export commands: "12.5" (seconds) or "hh:mm:ss.mmm"
// ("mm:ss" and a missing fraction are fine). Pure functions, any thread.
#pragma once
#include <cstdint>
#include <string>

// Parses `text` into microseconds (>= 0). False for anything else: a sign,
// letters, minutes or seconds of 60 or more after a colon, more than three
// fields, more than 6 fraction digits, or beyond a day's 10000 hours.
bool export_parse_time(const char* text, int64_t* us);

// "00:01:02.345" of `us` (>= 0; milliseconds, truncated).
std::string export_format_time(int64_t us);
