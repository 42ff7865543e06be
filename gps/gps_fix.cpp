/*
 * Collects what parsers find into a GpsTrack and converts their raw dates, coordinates, speeds and
 * courses into its units. A parser fills a GpsSample through the setters, then adds it; adding
 * checks the coordinates and the size bound. The motion list is either empty or runs beside the
 * fixes index by index, and both adding and sorting have to keep that pairing.
 */
#include "gps_fix.h"

#include <algorithm>
#include <cmath>
#include <limits>

void gps_issue_add(GpsTrack* track, int64_t offset, const std::string& what)
{
    // Once the list is full, new issues are dropped and the earliest ones stay.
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
    // Once motion has started, a bare fix gets a blank entry too; otherwise later entries would
    // belong to the wrong fix.
    if (!track->motion.empty())
        track->motion.emplace_back();
    return true;
}

bool gps_fix_add(GpsTrack* track, const GpsSample& fix)
{
    const GpsMotion& m = fix;
    // Satellites or fix quality alone do not start the motion list; until a speed, course or
    // altitude appears, they are dropped with the rest of the motion.
    if (track->motion.empty() && !(m.has_speed || m.has_course || m.has_altitude))
        return gps_fix_add(track, static_cast<const GpsFix&>(fix));
    if (!gps_coordinates_valid(fix.latitude, fix.longitude) || track->fixes.size() >= kMaxFixes)
        return false;
    // Fills in for the bare fixes before this one: after five of them, motion grows to five blank
    // entries and the new one becomes the sixth. It has to happen before the fix is pushed.
    if (track->motion.size() < track->fixes.size())
        track->motion.resize(track->fixes.size());
    track->fixes.push_back(fix);
    track->motion.push_back(m);
    return true;
}

const GpsMotion& gps_track_motion(const GpsTrack& track, size_t i)
{
    // One shared blank entry, so the returned reference stays valid even for an index past the
    // end.
    static const GpsMotion none;
    return i < track.motion.size() ? track.motion[i] : none;
}

void gps_track_sort(GpsTrack* track)
{
    if (track->motion.empty()) {
        gps_fixes_sort(&track->fixes);
        return;
    }
    // Evens out the lengths first, since the reordering below reads motion at every fix's index.
    track->motion.resize(track->fixes.size());
    const auto& f = track->fixes;
    std::vector<uint32_t> order(f.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = uint32_t(i);
    // Sorts indices rather than fixes, so that one order can be applied to both lists. Equal times
    // keep their order of arrival.
    const auto earlier = [&](uint32_t a, uint32_t b) { return f[a].time_us < f[b].time_us; };
    if (std::is_sorted(order.begin(), order.end(), earlier))
        return;
    std::stable_sort(order.begin(), order.end(), earlier);
    std::vector<GpsFix> fixes(f.size());
    std::vector<GpsMotion> motion(f.size());
    for (size_t i = 0; i < order.size(); ++i) {
        fixes[i] = f[order[i]];
        motion[i] = track->motion[order[i]];
    }
    track->fixes = std::move(fixes);
    track->motion = std::move(motion);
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
    // The year is counted from March, which puts the leap day last. For 1970-01-01 y is now 1969,
    // so era is 4 and yoe 369. The -399 makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // January gives (153 * 10 + 2) / 5 = 306 days since 1 March. For later months the -3 wraps in
    // unsigned arithmetic and comes out as m - 3.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 doe is 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void gps_civil_from_days(int64_t z, int64_t* y, unsigned* m, unsigned* d)
{
    // Howard Hinnant's civil_from_days.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing: for doe 135080, (135080 - 92 + 3 - 0) / 365 gives
    // year 369 of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

double gps_ddmm_to_degrees(double ddmm)
{
    if (!std::isfinite(ddmm))
        return std::numeric_limits<double>::quiet_NaN();
    const double v = std::fabs(ddmm);
    // 4807.038 splits into 48 degrees and 7.038 minutes, giving 48.1173. Working on the absolute
    // value and restoring the sign at the end keeps southern and western minutes pointing the same
    // way as their degrees.
    const double deg = std::trunc(v / 100.0);
    const double min = v - 100.0 * deg;
    if (min >= 60.0)
        return std::numeric_limits<double>::quiet_NaN();
    const double dd = deg + min / 60.0;
    return ddmm < 0 ? -dd : dd;
}

void gps_fix_set_motion(GpsMotion* fix, bool has_speed, double speed_mps, bool has_course,
                        double course_deg)
{
    // Speed and course are judged separately, so a bad value leaves its own flag untouched and
    // does not cost the other.
    if (has_speed && std::isfinite(speed_mps) && std::fabs(speed_mps) < 1e6) {
        fix->has_speed = true;
        fix->speed_mps = float(speed_mps);
    }
    if (has_course && std::isfinite(course_deg) && std::fabs(course_deg) < 1e6) {
        // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become
        // 270.
        double c = std::fmod(course_deg, 360.0);
        if (c < 0)
            c += 360.0;
        fix->has_course = true;
        fix->course_deg = float(c);
    }
}

void gps_fix_set_altitude(GpsMotion* fix, double altitude_m)
{
    if (std::isfinite(altitude_m) && std::fabs(altitude_m) <= 100000.0) {
        fix->has_altitude = true;
        fix->altitude_m = float(altitude_m);
    }
}

bool gps_utc_from_civil(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                        int64_t second, int64_t micros, int64_t* utc_us)
{
    // Second 60 is let through for leap seconds; 23:59:60 comes out as the same instant as
    // 00:00:00 of the next day.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60 || micros < 0 ||
        micros >= 1000000)
        return false;
    const int64_t days = gps_days_from_civil(year, unsigned(month), unsigned(day));
    *utc_us = (days * 86400 + hour * 3600 + minute * 60 + second) * 1000000 + micros;
    return true;
}

bool gps_fix_set_utc(GpsFix* fix, int64_t year, int64_t month, int64_t day, int64_t hour,
                     int64_t minute, int64_t second, int64_t micros)
{
    int64_t utc = 0;
    fix->has_utc = gps_utc_from_civil(year, month, day, hour, minute, second, micros, &utc);
    // A failed conversion also clears a UTC set earlier, so the flag and the value cannot
    // disagree.
    fix->utc_us = fix->has_utc ? utc : 0;
    return fix->has_utc;
}
