/*
 * Finds the map fixes that playback passed between two pictures shown above 1x. The window is cut
 * out of the track's kept fixes by binary search, which needs those indices in ascending time
 * order.
 */
#include "speed_trace.h"

#include "gps/gps_fix.h"
#include "playback_speed.h"

#include <algorithm>
#include <climits>

std::vector<TraceFix> trace_fixes_between(const TrackCursor& cursor, int64_t from_us, int64_t to_us,
                                          size_t most)
{
    std::vector<TraceFix> out;
    const TelemetryTrack& t = cursor.track;
    if (t.kept.empty() || to_us <= from_us || most == 0)
        return out;
    const int64_t shift = track_cursor_shift(cursor);
    // The shift is taken off the bounds rather than added to each fix: with a shift of 2 s, a
    // window of 10 to 11 s searches fix times 8 to 9 s.
    const int64_t lo = gps_sub_sat(from_us, shift);
    const int64_t hi = gps_sub_sat(to_us, shift);
    auto first = std::lower_bound(t.kept.begin(), t.kept.end(), lo,
                                  [&](size_t i, int64_t v) { return t.fixes[i].time_us < v; });
    auto last = std::lower_bound(first, t.kept.end(), hi,
                                 [&](size_t i, int64_t v) { return t.fixes[i].time_us < v; });
    if (size_t(last - first) > most)
        first = last - std::ptrdiff_t(most);
    for (auto it = first; it != last; ++it) {
        const GpsFix& f = t.fixes[*it];
        TraceFix fix;
        fix.index = *it;
        fix.latitude = f.latitude;
        fix.longitude = f.longitude;
        fix.time_us = f.time_us;
        out.push_back(fix);
    }
    return out;
}

std::vector<TraceFix> speed_trace_fixes(const TrackCursor& cursor, int64_t previous_us,
                                        int64_t picture_us, bool landing, bool* handled)
{
    *handled = false;
    if (playback_speed() <= 1 || landing || previous_us == INT64_MIN || picture_us <= previous_us ||
        picture_us - previous_us > kTraceCatchUpMostUs)
        return {};
    *handled = true;
    // Both ends move by the same margin, so the windows of successive pictures meet without gap or
    // overlap.
    return trace_fixes_between(cursor, gps_add_sat(previous_us, kTraceMatchUs),
                               gps_add_sat(picture_us, kTraceMatchUs), kTraceCatchUpMostFixes);
}
