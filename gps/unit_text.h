// Speeds, heights and distances as the user reads them: metric (km/h, m, km)
// or imperial (mph, ft, mi). What is shown only: files written (CSV, GPX)
// keep SI units. Pure functions; any thread.
#pragma once
#include <string>

enum class UnitSystem { kMetric = 0, kImperial = 1 };

constexpr double kMetresPerMile = 1609.344;
constexpr double kMetresPerFoot = 0.3048;

// "54 km/h" / "34 mph", whole units. Speed in metres per second.
std::string gps_format_speed(double mps, UnitSystem units);
// "312 m" / "1024 ft", whole units. Height in metres.
std::string gps_format_height(double metres, UnitSystem units);
// "12.3 km" / "7.6 mi", tenths; below 1 km (or 1 mi) "850 m" / "2789 ft".
std::string gps_format_distance(double metres, UnitSystem units);
