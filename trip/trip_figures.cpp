/*
 * Turns one track's fixes into distance, moving time and top speed, then combines such results
 * over several tracks. Both start from a default record, and has_track tells a track without
 * movement from no track.
 */
#include "trip_figures.h"

#include <algorithm>
#include <cmath>

#include "gps/track_rules.h"

TripFigures trip_figures(const GpsTrack& track)
{
    TripFigures out;
    const std::vector<GpsFix>& fixes = track.fixes;
    if (fixes.empty())
        return out;
    out.has_track = true;
    const std::vector<TraceRole> roles = gps_trace_roles(fixes);
    const GpsFix* before = nullptr;
    for (size_t i = 0; i < fixes.size(); ++i) {
        // A spike leaves `before` on the last good fix, so the next step bridges it.
        if (roles[i] == TraceRole::kSpike)
            continue;
        const GpsFix& f = fixes[i];
        const GpsMotion& m = gps_track_motion(track, i);
        // The layout's speed is kept only where the position agrees that the
        // vehicle moves at all: a receiver's speed field can itself spike.
        double layout_speed = m.has_speed && std::isfinite(m.speed_mps) ? m.speed_mps : 0;
        // Any other role only restarts from this fix; the gap before it adds nothing.
        if (roles[i] == TraceRole::kContinue && before) {
            const double dt = static_cast<double>(gps_sub_sat(f.time_us, before->time_us)) / 1e6;
            const double d =
                gps_distance_m(before->latitude, before->longitude, f.latitude, f.longitude);
            // Testing dt first keeps equal or backward times out of the division. Slower steps add
            // neither distance nor time.
            if (dt > 0 && d / dt >= kMovingMinSpeedMps) {
                out.distance_m += d;
                out.moving_s += dt;
                out.top_speed_mps = std::max(out.top_speed_mps, d / dt);
                if (layout_speed <= kTraceMaxSpeedMps)
                    out.top_speed_mps = std::max(out.top_speed_mps, layout_speed);
            }
        }
        before = &f;
    }
    return out;
}

TripFigures trip_figures_sum(const std::vector<TripFigures>& parts)
{
    TripFigures out;
    for (const TripFigures& p : parts) {
        if (!p.has_track)
            continue;
        out.has_track = true;
        out.distance_m += p.distance_m;
        out.moving_s += p.moving_s;
        // Top speed is the highest part's, not a sum: 20 and 30 give 30.
        out.top_speed_mps = std::max(out.top_speed_mps, p.top_speed_mps);
    }
    return out;
}
