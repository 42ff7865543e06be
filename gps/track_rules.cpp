/*
 * Decides which fixes belong together on the trace and fills in motion the receiver did not give.
 * The distance feeds the break test, the break test feeds the roles, and the roles together with
 * the usable UTC flags choose the neighbours from which speed and course are derived. The roles
 * and flags are parallel to the fixes by index, so they must come from the same list in the same
 * order. Nothing here keeps state between calls.
 */
#include "track_rules.h"

#include <cmath>

namespace
{

constexpr double kEarthRadiusM = 6371008.8;
constexpr double kPi = 3.14159265358979323846;

double radians(double deg)
{
    return deg * kPi / 180.0;
}

} // namespace

// Haversine formula. One degree of latitude gives about 111,195 m. Longitudes on both sides of the
// 180 degree line need no special case, since the squared sine is the same for the long and the
// short way round.
double gps_distance_m(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = radians(lat1), p2 = radians(lat2);
    const double dp = p2 - p1, dl = radians(lon2 - lon1);
    const double a = std::sin(dp / 2) * std::sin(dp / 2) +
                     std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can push a slightly past 1 for nearly opposite points, where asin has no result;
    // hence the clamp.
    return 2 * kEarthRadiusM * std::asin(std::sqrt(std::fmin(1.0, std::fmax(0.0, a))));
}

// Initial great-circle bearing, clockwise from north: atan2 gives -90 for due west, which becomes
// 270.
double gps_bearing_deg(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = radians(lat1), p2 = radians(lat2), dl = radians(lon2 - lon1);
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    double deg = std::atan2(y, x) * 180.0 / kPi;
    if (deg < 0)
        deg += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360; mapping it to 0 keeps the result
    // below 360.
    return deg >= 360.0 ? 0.0 : deg;
}

std::vector<bool> gps_usable_utc(const std::vector<GpsFix>& fixes, int64_t now_utc_us)
{
    std::vector<bool> usable(fixes.size(), false);
    bool have_last = false;
    int64_t last = 0;
    const int64_t latest = gps_add_sat(now_utc_us, kUtcFutureSlackUs);
    for (size_t i = 0; i < fixes.size(); ++i) {
        const GpsFix& f = fixes[i];
        if (!f.has_utc || f.utc_us < kUtcYear2000Us || f.utc_us > latest)
            continue;
        // Compared with the last accepted stamp, so a rejected one does not move the bar: of 100,
        // 90 and 110, just 90 is refused. Equal stamps pass.
        if (have_last && f.utc_us < last)
            continue;
        usable[i] = true;
        have_last = true;
        last = f.utc_us;
    }
    return usable;
}

bool gps_time_trusted(const GpsFix& fix, bool usable_utc)
{
    // A fix without UTC has nothing that speaks against its time; one whose UTC was refused is not
    // trusted.
    return !fix.has_utc || usable_utc;
}

bool gps_trace_break(const GpsFix& a, const GpsFix& b)
{
    const int64_t dt = gps_sub_sat(b.time_us, a.time_us);
    const int64_t adt = dt < 0 ? -dt : dt;
    if (adt > kTraceGapUs)
        return true;
    const double d = gps_distance_m(a.latitude, a.longitude, b.latitude, b.longitude);
    // The floor on the elapsed time keeps position scatter between almost simultaneous fixes from
    // looking like a jump: 5 m in 1 ms would be 5000 m/s.
    const double seconds =
        static_cast<double>(adt < kTraceMinJumpDtUs ? kTraceMinJumpDtUs : adt) / 1e6;
    return !(d / seconds <= kTraceMaxSpeedMps); // NaN counts as a jump
}

std::vector<TraceRole> gps_trace_roles(const std::vector<GpsFix>& fixes)
{
    std::vector<TraceRole> roles(fixes.size(), TraceRole::kContinue);
    size_t kept = 0;
    bool have_kept = false;
    for (size_t i = 0; i < fixes.size(); ++i) {
        if (!have_kept) {
            roles[i] = TraceRole::kNewPiece;
            kept = i;
            have_kept = true;
            continue;
        }
        const bool breaks = gps_trace_break(fixes[kept], fixes[i]);
        // A spike is a single fix that breaks from both sides while its neighbours fit each other.
        // Two stray fixes that fit together start a new piece instead, and so does a last fix that
        // breaks, having no successor to prove it a spike.
        if (breaks && i + 1 < fixes.size() && gps_trace_break(fixes[i], fixes[i + 1]) &&
            !gps_trace_break(fixes[kept], fixes[i + 1])) {
            roles[i] = TraceRole::kSpike;
            // kept stays on the fix before the spike, so the next one is compared across it.
            continue;
        }
        roles[i] = breaks ? TraceRole::kNewPiece : TraceRole::kContinue;
        kept = i;
    }
    return roles;
}

std::vector<GpsMotion> gps_fix_motion(const GpsTrack& track, const std::vector<TraceRole>& roles,
                                      const std::vector<bool>& usable_utc)
{
    const std::vector<GpsFix>& fixes = track.fixes;
    const size_t n = fixes.size();
    std::vector<GpsMotion> out(n);
    auto usable = [&](size_t i) {
        return i < roles.size() && roles[i] != TraceRole::kSpike &&
               gps_time_trusted(fixes[i], i < usable_utc.size() && usable_utc[i]);
    };
    // piece[i]: number of the piece fix i belongs to (spikes keep the last).
    std::vector<size_t> piece(n, 0);
    size_t current = 0;
    for (size_t i = 0; i < n; ++i) {
        // The first fix opens piece 0 without counting up. Roles new, continue, spike, new give
        // pieces 0, 0, 0, 1.
        if (i < roles.size() && roles[i] == TraceRole::kNewPiece && i > 0)
            ++current;
        piece[i] = current;
    }
    for (size_t i = 0; i < n; ++i) {
        const GpsMotion& f = gps_track_motion(track, i);
        GpsMotion& m = out[i];
        m.satellites = f.satellites;
        m.fix_quality = f.fix_quality;
        if (f.has_speed && std::isfinite(f.speed_mps) && f.speed_mps >= 0) {
            m.has_speed = true;
            m.speed_mps = f.speed_mps;
        }
        if (f.has_course && std::isfinite(f.course_deg)) {
            m.has_course = true;
            m.course_deg = f.course_deg;
        }
        if (f.has_altitude && std::isfinite(f.altitude_m)) {
            m.has_altitude = true;
            m.altitude_m = f.altitude_m;
        }
        // Receiver values take precedence; positions fill in a missing speed or course. Spikes and
        // fixes with refused UTC keep just what the receiver gave.
        if ((m.has_speed && m.has_course) || !usable(i))
            continue;
        // a and b become the nearest usable fixes on each side within the piece, or stay at i
        // where a side has none. At the end of a piece the pair is thus one-sided, and a lone fix
        // leaves a == b.
        size_t a = i, b = i;
        for (size_t k = i; k-- > 0;) {
            if (piece[k] != piece[i])
                break;
            if (usable(k)) {
                a = k;
                break;
            }
        }
        for (size_t k = i + 1; k < n && piece[k] == piece[i]; ++k)
            if (usable(k)) {
                b = k;
                break;
            }
        if (a == b)
            continue;
        const double dt =
            static_cast<double>(gps_sub_sat(fixes[b].time_us, fixes[a].time_us)) / 1e6;
        // Equal stamps would divide by zero.
        if (!(dt > 0))
            continue;
        const double d = gps_distance_m(fixes[a].latitude, fixes[a].longitude, fixes[b].latitude,
                                        fixes[b].longitude);
        // Straight-line average: neighbours 30 m and 2 s apart give 15 m/s.
        const double v = d / dt;
        if (!std::isfinite(v))
            continue;
        if (!m.has_speed) {
            m.has_speed = true;
            m.speed_mps = static_cast<float>(v);
        }
        // Below this speed, scatter in the positions would decide the bearing. The test uses the
        // derived v even when the receiver gave its own speed.
        if (!m.has_course && v >= kCourseMinSpeedMps) {
            m.has_course = true;
            m.course_deg = static_cast<float>(gps_bearing_deg(
                fixes[a].latitude, fixes[a].longitude, fixes[b].latitude, fixes[b].longitude));
        }
    }
    return out;
}
