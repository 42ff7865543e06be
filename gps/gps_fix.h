// The parsers' common output: fixes in double precision, with UTC where the
// file gives a date, and the problems met on the way.
// Plain records and pure functions: any thread, no locking; a GpsTrack is
// owned by whoever declared it.
#pragma once
#include "accel_sample.h"

#include <cstdint>
#include <string>
#include <vector>

// One fix before it is narrowed to a GpsPoint. Plain record, no invariants.
// 32 bytes: a long log holds millions of them, so the UTC flag shares a word
// with the UTC time (63 bits of microseconds reach far beyond any date).
struct GpsFix {
    double latitude = 0;  // decimal degrees, south negative
    double longitude = 0; // decimal degrees, west negative
    int64_t time_us = 0;  // presentation clock of the file's pictures
    int64_t utc_us : 63;  // microseconds since 1970-01-01T00:00:00Z, when has_utc
    bool has_utc : 1;     // true when the source gave a full date and time

    GpsFix() : utc_us(0), has_utc(false) {}
};
static_assert(sizeof(GpsFix) == 32, "GpsFix stays compact: tracks hold millions");

// Speed, course and altitude (and satellites, quality), each value only when
// its flag is set: what a layout gives beyond a position, what the track rules
// derive for a fix (track_rules.h), and what the telemetry of a picture
// carries (telemetry.h). Floats: their precision is far finer than any
// receiver's. 16 bytes.
struct GpsMotion {
    float speed_mps;   // ground speed, metres per second
    float course_deg;  // course over ground, degrees clockwise from north, [0, 360)
    float altitude_m;  // above mean sea level (or as the layout states), metres
    int8_t satellites; // satellites in use, -1 when not given
    int8_t
        fix_quality; // NMEA GGA quality (1 GPS, 2 DGPS, ...) or GPMF fix (2 2D, 3 3D); -1 not given
    bool has_speed : 1;
    bool has_course : 1;
    bool has_altitude : 1;

    GpsMotion()
        : speed_mps(0), course_deg(0), altitude_m(0), satellites(-1), fix_quality(-1),
          has_speed(false), has_course(false), has_altitude(false)
    {
    }
};
static_assert(sizeof(GpsMotion) <= 16, "GpsMotion stays compact");

// A fix as a parser builds it: the track's fix and its motion. Plain record.
struct GpsSample : GpsFix, GpsMotion {
    GpsSample() = default;
    explicit GpsSample(const GpsMotion& m) : GpsFix(), GpsMotion(m) {}
};

// Unit conversions the layouts need.
constexpr double kKnotsToMps = 1852.0 / 3600.0;
constexpr double kKphToMps = 1.0 / 3.6;

// Sets the speed and course of `fix` when they are finite (course folded
// into [0, 360)); leaves them unset otherwise. Pure function.
void gps_fix_set_motion(GpsMotion* fix, bool has_speed, double speed_mps, bool has_course,
                        double course_deg);

// Sets the altitude when it is finite and within +-100 km.
void gps_fix_set_altitude(GpsMotion* fix, double altitude_m);

// Something wrong in the input: what, and the byte offset in the file (or the
// line number for text sources, in which case `line` is set).
struct GpsIssue {
    int64_t offset = 0;
    bool line = false;
    std::string what;
};

// The track of one file as the parsers found it. `source` names the layout
// ("novatek", "nmea-track", ...) or is empty when no track was found.
// `motion` is empty when no fix had a speed, course or altitude; otherwise
// it runs beside `fixes`, one entry per fix (read it through
// gps_track_motion, which also covers a track whose fixes were added
// without one). Keeping it apart keeps a long log of bare positions small.
// `accel` holds the accelerometer readings of the same file (accel_series.h),
// which may be there without any fix.
struct GpsTrack {
    std::string source;
    std::vector<GpsFix> fixes;
    std::vector<GpsMotion> motion;
    std::vector<GpsIssue> issues;
    std::vector<AccelSample> accel;
};

// Upper bound on the fixes kept from one file, so that a forged count can
// never make us allocate without bound (a day at 100 Hz is 8.6 million).
constexpr size_t kMaxFixes = 16u * 1024u * 1024u;

// Issues kept per track, so that garbage cannot grow the list.
constexpr size_t kMaxIssues = 100;

// Records an issue; keeps at most kMaxIssues.
void gps_issue_add(GpsTrack* track, int64_t offset, const std::string& what);
void gps_issue_add_line(GpsTrack* track, int64_t line, const std::string& what);

// Appends `more` (the issues of another source tried for the same file) in
// order, within the same kMaxIssues bound. Touches only `track`.
void gps_issues_append(GpsTrack* track, const std::vector<GpsIssue>& more);

// True when lat/lon are finite and within +-90 / +-180.
bool gps_coordinates_valid(double latitude, double longitude);

// Appends a fix if its coordinates are valid and the bound is not reached.
// Returns false when the fix was dropped. The GpsSample form keeps its
// motion too (starting `motion` when it is the first to have one).
bool gps_fix_add(GpsTrack* track, const GpsFix& fix);
bool gps_fix_add(GpsTrack* track, const GpsSample& fix);

// The motion of fix i (an empty one when it has none). Pure.
const GpsMotion& gps_track_motion(const GpsTrack& track, size_t i);

// Stable sort of the fixes by time_us, their motion with them.
void gps_track_sort(GpsTrack* track);

// Stable sort by time_us, so records come in time order.
void gps_fixes_sort(std::vector<GpsFix>* fixes);

// a + b, held at the int64 limits instead of overflowing (time stamps read
// from a damaged file can be anything).
inline int64_t gps_add_sat(int64_t a, int64_t b)
{
    if (b > 0 && a > INT64_MAX - b)
        return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b)
        return INT64_MIN;
    return a + b;
}

// a - b, held at the int64 limits.
inline int64_t gps_sub_sat(int64_t a, int64_t b)
{
    if (b < 0 && a > INT64_MAX + b)
        return INT64_MAX;
    if (b > 0 && a < INT64_MIN + b)
        return INT64_MIN;
    return a - b;
}

// Days since 1970-01-01 for a proleptic Gregorian date (month 1-12).
int64_t gps_days_from_civil(int64_t year, unsigned month, unsigned day);
// Its inverse: the date of a day counted from 1970-01-01.
void gps_civil_from_days(int64_t days, int64_t* year, unsigned* month, unsigned* day);

// UTC in microseconds since 1970 from a civil date and time (seconds may
// carry a fraction, in microseconds). Returns false for a field out of range
// (month 1-12, day 1-31, hour 0-23, minute 0-59, second 0-60, year 1-9999).
bool gps_utc_from_civil(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                        int64_t second, int64_t micros, int64_t* utc_us);

// Gives `fix` that UTC (see gps_utc_from_civil); leaves it without one when
// a field is out of range. Returns whether it has one.
bool gps_fix_set_utc(GpsFix* fix, int64_t year, int64_t month, int64_t day, int64_t hour,
                     int64_t minute, int64_t second, int64_t micros);

// Converts ddmm.mmmm / dddmm.mmmm to decimal degrees; negative input gives
// negative output. Returns NaN when the minutes are 60 or more.
double gps_ddmm_to_degrees(double ddmm);
