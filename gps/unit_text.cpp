/*
 * Formats SI values for display: each function converts to the chosen unit, and Whole does the
 * rounding for whole-unit results.
 */
#include "unit_text.h"

#include <cmath>
#include <cstdio>

namespace
{
// std::round takes halves away from zero, so 2.5 gives "3". Very large values are cut to fit buf.
std::string Whole(double value, const char* unit)
{
    char buf[64];
    // -0 reads as a fault on screen: a value that rounds to zero is "0".
    double r = std::round(value);
    std::snprintf(buf, sizeof buf, "%.0f %s", r == 0 ? 0.0 : r, unit);
    return buf;
}
} // namespace

std::string gps_format_speed(double mps, UnitSystem units)
{
    if (units == UnitSystem::kImperial)
        return Whole(mps * 3600.0 / kMetresPerMile, "mph");
    return Whole(mps * 3.6, "km/h");
}

std::string gps_format_height(double metres, UnitSystem units)
{
    if (units == UnitSystem::kImperial)
        return Whole(metres / kMetresPerFoot, "ft");
    return Whole(metres, "m");
}

std::string gps_format_distance(double metres, UnitSystem units)
{
    const double big = units == UnitSystem::kImperial ? kMetresPerMile : 1000.0;
    // The limit is tested before rounding, so 999.7 m shows as "1000 m", not "1.0 km"; fabs lets
    // negative distances follow the same rule.
    if (std::fabs(metres) < big)
        return gps_format_height(metres, units);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f %s", metres / big,
                  units == UnitSystem::kImperial ? "mi" : "km");
    return buf;
}
