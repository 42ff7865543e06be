// What the timeline strip shows for one clip, taken from its track cursor:
// the speed and the height of the trace's fixes (through the track's shift,
// so the strip and the picture agree), the G-force where the clip has a
// sensor, and the marks found in them by the user's rules; and the texts the
// window shows for a mark and for the pointer over the strip.
// Window thread (pure functions over the data given; no locking).
#pragma once
#include <string>
#include <vector>

#include "gps/track_cursor.h"
#include "gps/track_events.h"
#include "timeline_strip.h"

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

// Replaces data->events by the marks its series give under `rules`, and the
// whole clip as one mark when the camera locked it.
void TimelineFindMarks(TimelineData* data, const TimelineRules& rules, bool locked);

// "00:01:23  急刹车 0.68 g" (the kind's name in the window's language).
std::string TimelineMarkText(const TrackEvent& mark);

// "00:01:23  63 km/h  545 m  0.12 g": the time at the pointer and what lies
// there (a value with nothing near it is left out).
std::string TimelineHoverText(double time_s, const TimelineValues& values);
