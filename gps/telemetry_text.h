// The pieces of the telemetry line as text: numbers and units only, no words
// to translate. Pure functions; any thread.
#pragma once
#include <cstdint>
#include <string>

// Compass point of a course (8 points: "N", "NE", ... "NW"). Course in degrees.
const char* gps_compass_point(double course_deg);

// "33.43720°S" / "70.65060°W": 5 decimals, the hemisphere letter.
std::string gps_format_latitude(double latitude);
std::string gps_format_longitude(double longitude);

// "2024-03-09 11:30:00 UTC-03:00": UTC shown in a zone `zone_offset_s` east
// of UTC (whole seconds; the system's zone at that time). With
// `zone_known` false the time is shown as UTC and marked "UTC".
std::string gps_format_clock(int64_t utc_us, bool zone_known, int64_t zone_offset_s);

// "+3.0 s" / "-0.4 s": a signed time in tenths of a second.
std::string gps_format_shift(int64_t us);
