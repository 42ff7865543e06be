// The parsers' common output: fixes in double precision, with UTC where the
// file gives a date, and the problems met on the way.
// Plain records and pure functions: any thread, no locking; a GpsTrack is
// owned by whoever declared it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One fix before it is narrowed to a GpsPoint. Plain record, no invariants.
// 32 bytes: a long log holds millions of them, so the UTC flag shares a word
// with the UTC time (63 bits of microseconds reach far beyond any date).
struct GpsFix {
    double latitude = 0;   // decimal degrees, south negative
    double longitude = 0;  // decimal degrees, west negative
    int64_t time_us = 0;   // presentation clock of the file's pictures
    int64_t utc_us : 63;   // microseconds since 1970-01-01T00:00:00Z, when has_utc
    bool has_utc : 1;      // true when the source gave a full date and time

    GpsFix() : utc_us(0), has_utc(false) {}
};
static_assert(sizeof(GpsFix) == 32, "GpsFix stays compact: tracks hold millions");

// Something wrong in the input: what, and the byte offset in the file (or the
// line number for text sources, in which case `line` is set).
struct GpsIssue {
    int64_t offset = 0;
    bool line = false;
    std::string what;
};

// The track of one file as the parsers found it. `source` names the layout
// ("novatek", "nmea-track", ...) or is empty when no track was found.
struct GpsTrack {
    std::string source;
    std::vector<GpsFix> fixes;
    std::vector<GpsIssue> issues;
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
// Returns false when the fix was dropped.
bool gps_fix_add(GpsTrack* track, const GpsFix& fix);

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

// Converts ddmm.mmmm / dddmm.mmmm to decimal degrees; negative input gives
// negative output. Returns NaN when the minutes are 60 or more.
double gps_ddmm_to_degrees(double ddmm);
