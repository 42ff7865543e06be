/*
 * Turns a clip's track and accelerometer readings into the series, marks and texts of the timeline
 * strip. For a trip, TimelineTripSpans first places the clips on one clock, then
 * TimelineSeriesOfTrip builds the series of each clip that has a cursor and moves it by its span's
 * begin. TimelineFindMarks comes last, because it reads the finished series. No state is kept
 * between calls: everything passes through arguments and results.
 */
#include "timeline_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/translate.h"
#include "time_text.h"

namespace
{
// hh:mm:ss of a time on the strip's clock.
std::string Clock(double time_s)
{
    // Times before zero read as 00:00:00, and fractions of a millisecond are cut off.
    std::string t = FormatElapsed(static_cast<int64_t>(std::max(0.0, time_s) * 1000.0));
    // FormatElapsed ends its text with the slash that parts elapsed from total time; here the time
    // stands alone.
    if (!t.empty() && t.back() == '/')
        t.pop_back();
    return t;
}
} // namespace

TimelineData TimelineSeriesOf(const TrackCursor& cursor, double duration_s,
                              std::vector<SeriesSample> g)
{
    TimelineData d;
    const TelemetryTrack& t = cursor.track;
    // The shift is in microseconds and is added to the fix times: a fix at 12,000,000 with a shift
    // of -500,000 lies at 11.5 s.
    const double shift_s = static_cast<double>(track_cursor_shift(cursor)) / 1e6;
    // The trace's fixes only: a spike would draw a speed nobody drove.
    d.speed_mps.reserve(t.kept.size());
    d.height_m.reserve(t.kept.size());
    double last = 0;
    for (size_t i : t.kept) {
        // A kept index must be valid in both arrays, since the time comes from fixes and the speed
        // and height from motion.
        if (i >= t.fixes.size() || i >= t.motion.size())
            continue;
        const double at = static_cast<double>(t.fixes[i].time_us) / 1e6 + shift_s;
        const GpsMotion& m = t.motion[i];
        if (m.has_speed && std::isfinite(m.speed_mps))
            d.speed_mps.push_back({at, m.speed_mps});
        if (m.has_altitude && std::isfinite(m.altitude_m))
            d.height_m.push_back({at, m.altitude_m});
        // Counts a fix even when it gave neither speed nor height. Starting from 0 keeps the end
        // from going negative.
        last = std::max(last, at);
    }
    // Must be read before g is moved away below.
    if (!g.empty())
        last = std::max(last, g.back().time_s);
    d.g = std::move(g);
    d.begin_s = 0;
    // A given duration wins even over later samples, which stay in the series;
    // TimelineSeriesOfTrip drops them itself.
    d.end_s = duration_s > 0 ? duration_s : last;
    return d;
}

std::vector<SeriesSample> TimelineHorizontalG(const TrackCursor& cursor)
{
    const std::vector<AccelSample>& a = cursor.accel;
    // The readings are repacked as one array of times and one flat array with three floats per
    // reading, so reading 2 fills xyz[6] to xyz[8].
    std::vector<double> times(a.size());
    std::vector<float> xyz(a.size() * 3);
    for (size_t i = 0; i < a.size(); ++i) {
        times[i] = a[i].time_s;
        xyz[i * 3] = a[i].x_g;
        xyz[i * 3 + 1] = a[i].y_g;
        xyz[i * 3 + 2] = a[i].z_g;
    }
    return series_horizontal_g(times.data(), xyz.data(), a.size());
}

// Gives exactly one span per entry of trip.clips, in the same order, because callers pair the two
// lists by index.
std::vector<TimelineClipSpan> TimelineTripSpans(const std::vector<ClipInfo>& clips,
                                                const Trip& trip)
{
    std::vector<TimelineClipSpan> spans;
    double end_before = 0;
    for (const TripClip& tc : trip.clips) {
        TimelineClipSpan span;
        // An unknown clip still gets a zero span to keep the indexes matched. end_before stays
        // put, so the next clip is placed as if this one were absent.
        if (tc.clip >= clips.size()) {
            spans.push_back(span);
            continue;
        }
        const ClipInfo& c = clips[tc.clip];
        span.length_s = c.duration_s;
        if (span.length_s <= 0 && c.cursor && !c.cursor->track.fixes.empty())
            span.length_s = static_cast<double>(c.cursor->track.fixes.back().time_us) / 1e6;
        if (span.length_s <= 0)
            span.length_s = 1;
        span.begin_s = end_before;
        // After a clip that ends at 60 s, one that started 75 s into the trip begins at 75 and
        // leaves a 15 s pause; one that claims 58 s begins at 60. Spans of known clips therefore
        // never overlap.
        if (c.start_source != kStartUnknown) {
            const double by_start = static_cast<double>(c.start_us - trip.start_us) / 1e6;
            // A start that would put the clip over the one before is the
            // camera's clock, not the drive: it follows that clip instead.
            if (by_start > end_before)
                span.begin_s = by_start;
        }
        end_before = span.begin_s + span.length_s;
        spans.push_back(span);
    }
    return spans;
}

TimelineData TimelineSeriesOfTrip(const std::vector<ClipInfo>& clips, const Trip& trip,
                                  const std::vector<TimelineClipSpan>& spans)
{
    TimelineData d;
    for (size_t k = 0; k < trip.clips.size() && k < spans.size(); ++k) {
        const size_t i = trip.clips[k].clip;
        // A clip without a cursor adds no samples, but its span still takes up time on the trip's
        // clock.
        if (i >= clips.size() || !clips[i].cursor)
            continue;
        TimelineData one = TimelineSeriesOf(*clips[i].cursor, spans[k].length_s,
                                            TimelineHorizontalG(*clips[i].cursor));
        for (SeriesSample s : one.speed_mps) {
            // Tested on the clip's own clock, before the move: a sample beyond the clip's run
            // would land among its neighbour's and upset the time order. With a span that begins
            // at 75 s and runs 60 s, a sample at 12 s moves to 87 s and one at 61 s is dropped.
            if (s.time_s < 0 || s.time_s > spans[k].length_s)
                continue;
            s.time_s += spans[k].begin_s;
            d.speed_mps.push_back(s);
        }
        for (SeriesSample s : one.height_m) {
            if (s.time_s < 0 || s.time_s > spans[k].length_s)
                continue;
            s.time_s += spans[k].begin_s;
            d.height_m.push_back(s);
        }
        for (SeriesSample s : one.g) {
            if (s.time_s < 0 || s.time_s > spans[k].length_s)
                continue;
            s.time_s += spans[k].begin_s;
            d.g.push_back(s);
        }
    }
    d.begin_s = 0;
    d.end_s = spans.empty() ? 0 : spans.back().begin_s + spans.back().length_s;
    return d;
}

void TimelineFindMarks(TimelineData* data, const TimelineRules& rules,
                       const std::vector<TimelineClipSpan>& locked)
{
    TrackEventRules r;
    r.g_threshold = rules.g_threshold;
    // The rules hold km/h, the series m/s: 90 km/h becomes 25 m/s.
    r.speed_limit_mps = rules.speed_limit_kmh / 3.6;
    // Assigning replaces the earlier marks, so a copy of the strip's data can be run through again
    // under new rules without doubling them.
    data->events = track_events_find(data->speed_mps.data(), data->speed_mps.size(), data->g.data(),
                                     data->g.size(), r);
    for (const TimelineClipSpan& span : locked) {
        TrackEvent e;
        e.kind = TrackEventKind::kLockedClip;
        e.start_s = span.begin_s;
        e.end_s = span.begin_s + span.length_s;
        data->events.push_back(e);
    }
    // The locked spans were appended at the end, so the list is sorted by start again; the mark
    // menu shows it in this order. Marks with equal starts keep their order, found events before
    // locked clips.
    std::stable_sort(
        data->events.begin(), data->events.end(),
        [](const TrackEvent& a, const TrackEvent& b) { return a.start_s < b.start_s; });
}

std::string TimelineMarkText(const TrackEvent& mark, UnitSystem units)
{
    // Stays empty for a locked clip, which has no measured value; the other kinds write their own
    // leading space.
    char value[64] = "";
    const char* name = "";
    switch (mark.kind) {
    case TrackEventKind::kHardBraking:
        name = AfxTranslate("急刹车");
        // The sign is dropped, as the name already tells the direction: a peak of -0.68 reads 0.68
        // g.
        std::snprintf(value, sizeof value, " %.2f g", std::fabs(mark.peak));
        break;
    case TrackEventKind::kHardAcceleration:
        name = AfxTranslate("急加速");
        std::snprintf(value, sizeof value, " %.2f g", std::fabs(mark.peak));
        break;
    case TrackEventKind::kImpact:
        name = AfxTranslate("撞击");
        std::snprintf(value, sizeof value, " %.2f g", std::fabs(mark.peak));
        break;
    case TrackEventKind::kOverSpeed:
        name = AfxTranslate("超速");
        // For this kind the peak is a speed, not a force, so it goes through the unit formatter.
        std::snprintf(value, sizeof value, " %s", gps_format_speed(mark.peak, units).c_str());
        break;
    case TrackEventKind::kLockedClip:
        name = AfxTranslate("锁定的片段");
        break;
    }
    return Clock(mark.start_s) + "  " + name + value;
}

std::string TimelineHoverText(double time_s, const TimelineValues& v, UnitSystem units)
{
    std::string text = Clock(time_s);
    char part[64];
    if (v.has_speed)
        text += "  " + gps_format_speed(v.speed_mps, units);
    if (v.has_height)
        text += "  " + gps_format_height(v.height_m, units);
    if (v.has_g) {
        std::snprintf(part, sizeof part, "  %.2f g", v.g);
        text += part;
    }
    return text;
}
