// Times written as ISO 8601 text, as GPX files and phone loggers write them.
// Pure function, any thread.
#pragma once
#include <cstdint>

// "YYYY-MM-DDTHH:MM:SS[.fff][Z|+hh:mm|-hh:mm]" (a space may stand for the T;
// leading blanks are skipped) from p up to end, to microseconds since
// 1970-01-01T00:00:00Z. False when the text is not such a time.
bool gps_parse_iso_time(const char* p, const char* end, int64_t* utc_us);
