/*
 * Turns the fixes of a file into what one picture shows. The build step works out a role, trust in
 * the UTC and a motion per fix, held in vectors that share the fix's index, and lists the fixes
 * that are not spikes. A lookup searches that list by time, starts from the nearer neighbour and
 * blends both neighbours when they belong to one piece. Building has to come first, as lookups
 * index the vectors without checking their sizes.
 */
#include "telemetry.h"

#include <algorithm>
#include <cmath>

void gps_telemetry_build(const GpsTrack& track, int64_t now_utc_us, TelemetryTrack* out)
{
    const std::vector<GpsFix>& fixes = track.fixes;
    out->fixes = fixes;
    out->roles = gps_trace_roles(fixes);
    out->usable_utc = gps_usable_utc(fixes, now_utc_us);
    // Needs the roles and the usable UTC flags, so both are filled before this call.
    out->motion = gps_fix_motion(track, out->roles, out->usable_utc);
    // `out` may hold an earlier build; its indices would otherwise stay in front of the new ones.
    out->kept.clear();
    for (size_t i = 0; i < fixes.size(); ++i)
        if (out->roles[i] != TraceRole::kSpike)
            out->kept.push_back(i);
}

namespace
{

double lerp(double a, double b, double w)
{
    return a + (b - a) * w;
}

// Folds the difference into -180..180 so that the blend turns the shorter way. From 350 to 10 at w
// = 0.5: -340 becomes 20, 350 + 10 is 360, and fmod makes that 0.
double lerp_course(double a, double b, double w)
{
    double d = std::fmod(b - a, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    double c = std::fmod(a + d * w, 360.0);
    if (c < 0)
        c += 360.0;
    // Adding 360 to a tiny negative c can round to exactly 360, which has to read as 0.
    return c >= 360.0 ? 0.0 : c;
}

int64_t abs_diff(int64_t a, int64_t b)
{
    const int64_t d = gps_sub_sat(a, b);
    // INT64_MIN has no positive counterpart, so it becomes INT64_MAX.
    return d < 0 ? (d == INT64_MIN ? INT64_MAX : -d) : d;
}

// Fills what one fix gives on its own.
void from_fix(const TelemetryTrack& track, size_t i, int64_t t, Telemetry* out)
{
    const GpsFix& f = track.fixes[i];
    out->fix_index = i;
    out->latitude = f.latitude;
    out->longitude = f.longitude;
    static_cast<GpsMotion&>(*out) = track.motion[i];
    out->has_utc = track.usable_utc[i];
    // Carries the fix's UTC on to the picture: 0.4 s after the fix gives its UTC plus 0.4 s. It is
    // filled even when has_utc is false, so the flag must be read first.
    out->utc_us = gps_add_sat(f.utc_us, gps_sub_sat(t, f.time_us));
}

// Clears whatever is not finite; an invalid position makes the whole lookup invalid.
void make_finite(Telemetry* t)
{
    if (!std::isfinite(t->latitude) || !std::isfinite(t->longitude) ||
        !gps_coordinates_valid(t->latitude, t->longitude)) {
        *t = Telemetry();
        return;
    }
    if (!std::isfinite(t->speed_mps))
        t->has_speed = false;
    if (!std::isfinite(t->course_deg))
        t->has_course = false;
    if (!std::isfinite(t->altitude_m))
        t->has_altitude = false;
}

} // namespace

Telemetry gps_telemetry_at(const TelemetryTrack& track, int64_t picture_us, int64_t shift_us)
{
    Telemetry out;
    const std::vector<size_t>& kept = track.kept;
    if (kept.empty())
        return out;
    // Moves the picture onto the track's clock: a picture at 5 s with a shift of 2 s looks up 3 s.
    const int64_t t = gps_sub_sat(picture_us, shift_us);
    if (kept.size() == 1) {
        from_fix(track, kept[0], t, &out);
        out.has_speed = false;
        out.valid = true;
        make_finite(&out);
        return out;
    }
    // First kept fix later than t.
    auto it = std::upper_bound(kept.begin(), kept.end(), t,
                               [&](int64_t v, size_t i) { return v < track.fixes[i].time_us; });
    const bool has_after = it != kept.end();
    const bool has_before = it != kept.begin();
    const size_t b = has_after ? *it : 0;
    const size_t a = has_before ? *(it - 1) : 0;
    // A missing side counts as infinitely far, so its placeholder index 0 cannot pass the reach
    // test below.
    const int64_t da = has_before ? abs_diff(t, track.fixes[a].time_us) : INT64_MAX;
    const int64_t db = has_after ? abs_diff(track.fixes[b].time_us, t) : INT64_MAX;
    const size_t nearest = da <= db ? a : b;
    // Reach is measured to the nearer fix, even inside a piece: with fixes at 0 and 10 s, 1.5 s is
    // blended and 5 s gets nothing.
    if ((da <= db ? da : db) > kTelemetryReachUs)
        return out;
    from_fix(track, nearest, t, &out);
    out.valid = true;
    if (has_before && has_after && track.roles[b] != TraceRole::kNewPiece) {
        const GpsFix& fa = track.fixes[a];
        const GpsFix& fb = track.fixes[b];
        const double span = static_cast<double>(gps_sub_sat(fb.time_us, fa.time_us));
        const double w = span > 0 ? static_cast<double>(gps_sub_sat(t, fa.time_us)) / span : 0.0;
        out.latitude = lerp(fa.latitude, fb.latitude, w);
        out.longitude = lerp(fa.longitude, fb.longitude, w);
        const GpsMotion& ma = track.motion[a];
        const GpsMotion& mb = track.motion[b];
        // With a speed on one side only, that speed is held across the whole interval. Course and
        // altitude instead stay as from_fix took them from the nearest fix.
        out.has_speed = ma.has_speed && mb.has_speed;
        if (out.has_speed)
            out.speed_mps = static_cast<float>(lerp(ma.speed_mps, mb.speed_mps, w));
        else if (ma.has_speed || mb.has_speed) {
            out.has_speed = true;
            out.speed_mps = ma.has_speed ? ma.speed_mps : mb.speed_mps;
        }
        if (ma.has_course && mb.has_course) {
            out.has_course = true;
            out.course_deg = static_cast<float>(lerp_course(ma.course_deg, mb.course_deg, w));
        }
        if (ma.has_altitude && mb.has_altitude) {
            out.has_altitude = true;
            out.altitude_m = static_cast<float>(lerp(ma.altitude_m, mb.altitude_m, w));
        }
    }
    make_finite(&out);
    return out;
}

bool gps_clock_offset(const TelemetryTrack& track, int64_t video_start_utc_us, int64_t* offset_us)
{
    std::vector<int64_t> d;
    for (size_t i = 0; i < track.fixes.size(); ++i)
        if (track.usable_utc[i] && track.roles[i] != TraceRole::kSpike)
            d.push_back(gps_sub_sat(track.fixes[i].utc_us,
                                    gps_add_sat(video_start_utc_us, track.fixes[i].time_us)));
    if (d.empty())
        return false;
    // For an even count this picks the upper of the two middle values: 1, 2, 8, 9 gives 8. A few
    // fixes with a wrong UTC hardly move it, as they would a mean.
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
    *offset_us = d[d.size() / 2];
    return true;
}
