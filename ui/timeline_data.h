// What the timeline strip shows for one clip, taken from its track cursor:
// the speed and the height of the trace's fixes (through the track's shift,
// so the strip and the picture agree), the G-force where the clip has a
// sensor, and the marks found in them by the user's rules; and the texts the
// window shows for a mark and for the pointer over the strip.
// Window thread (pure functions over the data given; no locking).
#pragma once
#include <string>
#include <vector>

#include <utility>

#include "gps/track_cursor.h"
#include "gps/track_events.h"
#include "gps/unit_text.h"
#include "timeline_strip.h"
#include "trip/clip_info.h"
#include "trip/trip_group.h"

// The user's rules for the marks: impacts (and braking and acceleration)
// beyond g_threshold g; speed over speed_limit_kmh (0: no speed marks).
struct TimelineRules {
    double g_threshold = 0.4;
    double speed_limit_kmh = 0;
};

// The series of `cursor` over [0, duration_s] (the clip's picture time);
// duration_s <= 0 takes the last fix's time. `g`: the clip's horizontal
// G-force (may be empty). No marks yet: TimelineFindMarks adds them.
TimelineData TimelineSeriesOf(const TrackCursor& cursor, double duration_s,
                              std::vector<SeriesSample> g);

// Where each clip of `trip` (in its order) begins on the trip's clock,
// seconds from the first clip's start: by the clips' starts where they are
// known, else right after the clip before; and how long each runs (its
// duration, else its last fix, else 1 s).
struct TimelineClipSpan {
    double begin_s = 0, length_s = 0;
};
std::vector<TimelineClipSpan> TimelineTripSpans(const std::vector<ClipInfo>& clips,
                                                const Trip& trip);

// The series of every clip of `trip` (its front channel's track) on the
// trip's clock, over the whole trip. No marks yet.
TimelineData TimelineSeriesOfTrip(const std::vector<ClipInfo>& clips, const Trip& trip,
                                  const std::vector<TimelineClipSpan>& spans);

// The horizontal G-force of the cursor's accelerometer readings, on the
// picture's clock (the track shift is the GPS's, not the sensor's). Empty
// without readings.
std::vector<SeriesSample> TimelineHorizontalG(const TrackCursor& cursor);

// Replaces data->events by the marks its series give under `rules`, and one
// mark over each span of `locked` (clips the camera locked).
void TimelineFindMarks(TimelineData* data, const TimelineRules& rules,
                       const std::vector<TimelineClipSpan>& locked);

// "00:01:23  急刹车 0.68 g" (the kind's name in the window's language; a
// speed in `units`).
std::string TimelineMarkText(const TrackEvent& mark, UnitSystem units = UnitSystem::kMetric);

// "00:01:23  63 km/h  545 m  0.12 g": the time at the pointer and what lies
// there in `units` (a value with nothing near it is left out).
std::string TimelineHoverText(double time_s, const TimelineValues& values,
                              UnitSystem units = UnitSystem::kMetric);
