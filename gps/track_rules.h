// Which fixes of a track can be trusted for what: UTC that makes sense, the
// pieces of the trace (a new piece after a gap or an impossible jump), single
// fixes that jump away and back (spikes), and the speed and course of each
// fix (the layout's own, or derived from the fixes around it).
// Pure functions over fix arrays: any thread, no locking.
#pragma once
#include "gps_fix.h"

#include <cstdint>
#include <vector>

// More than this between two fixes starts a new piece of the trace.
constexpr int64_t kTraceGapUs = 5000000;
// A move between two fixes that would need more than this is a jump.
constexpr double kTraceMaxSpeedMps = 300.0 / 3.6;
// Times closer than this count as this far apart when a jump is judged, so
// two fixes with the same time stamp a few metres apart are no jump.
constexpr int64_t kTraceMinJumpDtUs = 100000;
// 2000-01-01T00:00:00Z: earlier UTC is a receiver without its almanac.
constexpr int64_t kUtcYear2000Us = 946684800LL * 1000000;
// UTC later than the system's clock by more than this is in the future.
constexpr int64_t kUtcFutureSlackUs = 86400LL * 1000000;

// Great-circle distance in metres (haversine, mean earth radius).
double gps_distance_m(double lat1, double lon1, double lat2, double lon2);

// Initial bearing from the first point to the second, degrees [0, 360).
double gps_bearing_deg(double lat1, double lon1, double lat2, double lon2);

// For each fix: true when it has UTC that can be used for the clock and for
// speed: not before 2000, not more than a day after `now_utc_us`, and not
// earlier than the last usable UTC before it. Fixes without UTC are false.
std::vector<bool> gps_usable_utc(const std::vector<GpsFix>& fixes, int64_t now_utc_us);

// A fix whose UTC exists but is nonsense (has_utc and not usable): such a
// fix's time is not trusted for speed either.
bool gps_time_trusted(const GpsFix& fix, bool usable_utc);

enum class TraceRole : unsigned char {
    kContinue, // joined to the fix kept before it
    kNewPiece, // starts a piece: the first fix, or after a gap or a jump
    kSpike,    // jumps away and straight back: left out of the trace
};

// True when going from a to b leaves the trace: more than kTraceGapUs apart,
// or faster than kTraceMaxSpeedMps.
bool gps_trace_break(const GpsFix& a, const GpsFix& b);

// The role of each fix (fixes sorted by time_us). A fix is a spike when it
// breaks from the fix kept before it and from the one after it, while those
// two do not break from each other.
std::vector<TraceRole> gps_trace_roles(const std::vector<GpsFix>& fixes);

// Below this derived speed the derived course is noise and is not given.
constexpr double kCourseMinSpeedMps = 0.5;

// For each fix of `track`: the layout's speed and course (and altitude,
// satellites and quality) when it gives them (finite); otherwise
// distance over time between the fixes before and after it in the same
// piece (three fixes: smoothed), leaving out spikes and fixes whose times are
// not trusted (`usable_utc` from gps_usable_utc). A fix with no neighbour
// gets no derived speed; spikes get nothing derived.
std::vector<GpsMotion> gps_fix_motion(const GpsTrack& track, const std::vector<TraceRole>& roles,
                                      const std::vector<bool>& usable_utc);
