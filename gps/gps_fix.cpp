#include "gps_fix.h"

#include <algorithm>
#include <cmath>
#include <limits>

void gps_issue_add(GpsTrack* track, int64_t offset, const std::string& what)
{
    if (track->issues.size() >= kMaxIssues)
        return;
    track->issues.push_back(GpsIssue{offset, false, what});
}

void gps_issue_add_line(GpsTrack* track, int64_t line, const std::string& what)
{
    if (track->issues.size() >= kMaxIssues)
        return;
    track->issues.push_back(GpsIssue{line, true, what});
}

void gps_issues_append(GpsTrack* track, const std::vector<GpsIssue>& more)
{
    for (const GpsIssue& issue : more) {
        if (track->issues.size() >= kMaxIssues)
            return;
        track->issues.push_back(issue);
    }
}

bool gps_coordinates_valid(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90.0 &&
           latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

bool gps_fix_add(GpsTrack* track, const GpsFix& fix)
{
    if (!gps_coordinates_valid(fix.latitude, fix.longitude))
        return false;
    if (track->fixes.size() >= kMaxFixes)
        return false;
    track->fixes.push_back(fix);
    return true;
}

void gps_fixes_sort(std::vector<GpsFix>* fixes)
{
    // Most tracks come in order; stable_sort would still take a second
    // copy of the track as its buffer.
    const auto earlier = [](const GpsFix& a, const GpsFix& b) { return a.time_us < b.time_us; };
    if (std::is_sorted(fixes->begin(), fixes->end(), earlier))
        return;
    std::stable_sort(fixes->begin(), fixes->end(),
                     [](const GpsFix& a, const GpsFix& b) { return a.time_us < b.time_us; });
}

int64_t gps_days_from_civil(int64_t y, unsigned m, unsigned d)
{
    // Howard Hinnant's days_from_civil.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

double gps_ddmm_to_degrees(double ddmm)
{
    if (!std::isfinite(ddmm))
        return std::numeric_limits<double>::quiet_NaN();
    const double v = std::fabs(ddmm);
    const double deg = std::trunc(v / 100.0);
    const double min = v - 100.0 * deg;
    if (min >= 60.0)
        return std::numeric_limits<double>::quiet_NaN();
    const double dd = deg + min / 60.0;
    return ddmm < 0 ? -dd : dd;
}
