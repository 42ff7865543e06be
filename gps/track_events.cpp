/*
 * Turns a speed series and a horizontal g series into a list of marks sorted by start. The speed
 * pass must finish before the sensor pass, because a sensor peak is dropped when a braking or
 * acceleration mark already covers its moment. Both passes feed single moments to add_moment,
 * which grows the latest mark of the same kind or opens a new one. The next and previous searches
 * walk the finished list and rely on its order.
 */
#include "track_events.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kMinSpeedDt = 0.5;
constexpr double kMaxSpeedDt = 3.0;
// A jump to a mark lands on its start; the next press must move past it.
constexpr double kJumpSlackS = 0.25;

// Adds a moment beyond the threshold to the marks, joining it to the last
// mark of its kind when that ended less than merge_s before.
void add_moment(std::vector<TrackEvent>* events, TrackEventKind kind, double start_s, double end_s,
                float peak, double merge_s)
{
    // Kinds are interleaved in the list, so the search goes back past the others to the latest
    // mark of this kind. The start is never moved, which relies on moments of one kind arriving in
    // time order.
    for (auto it = events->rbegin(); it != events->rend(); ++it) {
        if (it->kind != kind)
            continue;
        // With merge_s 3, a mark that ended at 10.0 takes in a moment starting at 12.9, but one at
        // 13.0 opens a new mark. Overlapping moments give a negative difference and join too.
        if (start_s - it->end_s < merge_s) {
            it->end_s = std::max(it->end_s, end_s);
            // Compared by size but stored with its sign, so a braking peak stays negative.
            if (std::fabs(peak) > std::fabs(it->peak))
                it->peak = peak;
            return;
        }
        break;
    }
    TrackEvent e;
    e.kind = kind;
    e.start_s = start_s;
    e.end_s = end_s;
    e.peak = peak;
    events->push_back(e);
}

// The change of speed around `t` in g, from the speed marks' own pairs;
// 0 where no pair spans it.
double speed_change_g_at(const std::vector<TrackEvent>& speed_marks, double t)
{
    // A mark from 10.0 to 12.0 answers for 9.0 to 13.0, ends included. The result is the peak of
    // the first such mark, not the change at t itself.
    for (const TrackEvent& e : speed_marks)
        if (t >= e.start_s - 1.0 && t <= e.end_s + 1.0)
            return e.peak;
    return 0;
}

} // namespace

std::vector<TrackEvent> track_events_find(const SeriesSample* speed, size_t speed_count,
                                          const SeriesSample* horizontal_g, size_t g_count,
                                          const TrackEventRules& rules)
{
    // Kept apart from the others because speed_change_g_at reads peaks as g, while an over-speed
    // peak is in m/s.
    std::vector<TrackEvent> speed_marks; // braking and acceleration
    std::vector<TrackEvent> other;
    // Zero, negative or NaN falls back to 0.4. A positive threshold also makes the 0 from
    // speed_change_g_at mean "not explained".
    const double threshold = rules.g_threshold > 0 ? rules.g_threshold : 0.4;

    // Each fix is compared with the first later fix at least kMinSpeedDt on.
    size_t j = 0;
    for (size_t i = 0; i < speed_count; i++) {
        const SeriesSample& a = speed[i];
        if (!std::isfinite(a.value))
            continue;
        if (rules.speed_limit_mps > 0 && a.value > rules.speed_limit_mps)
            add_moment(&other, TrackEventKind::kOverSpeed, a.time_s, a.time_s, a.value,
                       rules.merge_s);
        // j never moves back: in time order a later fix cannot have an earlier partner, so the
        // whole pass stays linear.
        if (j <= i)
            j = i + 1;
        while (j < speed_count && speed[j].time_s - a.time_s < kMinSpeedDt)
            j++;
        // Not a break: the last fixes have no partner but must still be checked against the speed
        // limit.
        if (j >= speed_count)
            continue;
        const SeriesSample& b = speed[j];
        const double dt = b.time_s - a.time_s;
        if (dt > kMaxSpeedDt || !std::isfinite(b.value))
            continue;
        // Example: 20 m/s falling to 15 m/s in 1 s is -5 m/s², about -0.51 g, a hard braking at
        // the default threshold.
        const double g = (b.value - a.value) / dt / kStandardGravity;
        if (std::fabs(g) < threshold || std::fabs(g) > kEventMaxSpeedChangeG)
            continue;
        add_moment(&speed_marks,
                   g < 0 ? TrackEventKind::kHardBraking : TrackEventKind::kHardAcceleration,
                   a.time_s, b.time_s, static_cast<float>(g), rules.merge_s);
    }

    for (size_t i = 0; i < g_count; i++) {
        const SeriesSample& s = horizontal_g[i];
        if (!std::isfinite(s.value) || std::fabs(s.value) < threshold)
            continue;
        // A braking the GPS saw already is that braking, not an impact.
        if (std::fabs(speed_change_g_at(speed_marks, s.time_s)) >= threshold)
            continue;
        add_moment(&other, TrackEventKind::kImpact, s.time_s, s.time_s, s.value, rules.merge_s);
    }

    std::vector<TrackEvent> all;
    all.reserve(speed_marks.size() + other.size());
    all.insert(all.end(), speed_marks.begin(), speed_marks.end());
    all.insert(all.end(), other.begin(), other.end());
    // Needed because over-speed marks and impacts were appended in separate passes. Being stable,
    // it puts braking and acceleration first among equal starts.
    std::stable_sort(all.begin(), all.end(), [](const TrackEvent& x, const TrackEvent& y) {
        return x.start_s < y.start_s;
    });
    return all;
}

std::vector<SeriesSample> series_horizontal_g(const double* time_s, const float* xyz, size_t count)
{
    std::vector<SeriesSample> out;
    if (count == 0)
        return out;
    double mean[3] = {0, 0, 0};
    for (size_t i = 0; i < count; i++)
        for (int a = 0; a < 3; a++)
            mean[a] += xyz[i * 3 + a];
    int vertical = 0;
    double best = 1e300;
    for (int a = 0; a < 3; a++) {
        // The size of the mean is compared, so a sensor mounted upside down works too. Means of
        // 0.05, -0.98 and 0.10 lie 0.95, 0.02 and 0.90 away from 1, so axis 1 is the vertical one
        // and axes 0 and 2 remain.
        const double off = std::fabs(std::fabs(mean[a] / static_cast<double>(count)) - 1.0);
        if (off < best) {
            best = off;
            vertical = a;
        }
    }
    const int h1 = vertical == 0 ? 1 : 0;
    const int h2 = vertical == 2 ? 1 : 2;
    out.resize(count);
    for (size_t i = 0; i < count; i++) {
        const float x = xyz[i * 3 + h1], y = xyz[i * 3 + h2];
        out[i].time_s = time_s[i];
        out[i].value = std::sqrt(x * x + y * y);
    }
    return out;
}

int track_event_next(const std::vector<TrackEvent>& events, double time_s)
{
    for (size_t i = 0; i < events.size(); i++)
        if (events[i].start_s > time_s + kJumpSlackS)
            return static_cast<int>(i);
    return -1;
}

int track_event_previous(const std::vector<TrackEvent>& events, double time_s)
{
    // The test comes before the decrement takes effect, so the unsigned index ends at 0 without
    // wrapping, also for an empty list.
    for (size_t i = events.size(); i-- > 0;)
        if (events[i].start_s < time_s - kJumpSlackS)
            return static_cast<int>(i);
    return -1;
}
