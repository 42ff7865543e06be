/*
 * Formats coordinates, courses, clock times and shifts as short strings, each function on its own
 * with no shared state. Coordinates and courses that are not finite give an empty string.
 */
#include "telemetry_text.h"

#include "gps_fix.h"

#include <cmath>
#include <cstdio>

namespace
{

std::string degrees(double v, char positive, char negative)
{
    if (!std::isfinite(v))
        return std::string();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.5f\xC2\xB0%c", std::fabs(v), v < 0 ? negative : positive);
    return buf;
}

// Floor division for negative times.
int64_t floor_div(int64_t a, int64_t b)
{
    // Plain division rounds towards zero, which would put the second before 1970 on day 0; here -1
    // by 86400 gives -1. `b` must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

const char* gps_compass_point(double course_deg)
{
    static const char* const points[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    if (!std::isfinite(course_deg))
        return "";
    double c = std::fmod(course_deg, 360.0);
    if (c < 0)
        c += 360.0;
    // Each point covers 45 degrees centred on itself: 350 gives 372.5 / 45, floor 8, and the
    // modulo wraps that to "N".
    return points[static_cast<int>(std::floor((c + 22.5) / 45.0)) % 8];
}

std::string gps_format_latitude(double latitude)
{
    return degrees(latitude, 'N', 'S');
}
std::string gps_format_longitude(double longitude)
{
    return degrees(longitude, 'E', 'W');
}

std::string gps_format_clock(int64_t utc_us, bool zone_known, int64_t zone_offset_s)
{
    if (!zone_known)
        zone_offset_s = 0;
    // The zone is added before the split into days, so the date changes at local midnight.
    const int64_t s = floor_div(utc_us, 1000000) + zone_offset_s;
    const int64_t days = floor_div(s, 86400);
    const int64_t rest = s - days * 86400;
    int64_t y;
    unsigned m, d;
    gps_civil_from_days(days, &y, &m, &d);
    char buf[80];
    if (!zone_known) {
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld UTC",
                      static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                      static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
        return buf;
    }
    // The sign is printed apart, so -12600 comes out as "-03:30" with no second minus in the
    // minutes.
    const int64_t z = zone_offset_s < 0 ? -zone_offset_s : zone_offset_s;
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld UTC%c%02lld:%02lld",
                  static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60),
                  zone_offset_s < 0 ? '-' : '+', static_cast<long long>(z / 3600),
                  static_cast<long long>(z / 60 % 60));
    return buf;
}

std::string gps_format_shift(int64_t us)
{
    // Rounds half away from zero. The sign follows the rounded value, so -40000 us prints "+0.0 s"
    // and not "-0.0 s".
    const int64_t tenths = us >= 0 ? (us + 50000) / 100000 : -((-us + 50000) / 100000);
    const int64_t a = tenths < 0 ? -tenths : tenths;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%c%lld.%lld s", tenths < 0 ? '-' : '+',
                  static_cast<long long>(a / 10), static_cast<long long>(a % 10));
    return buf;
}
