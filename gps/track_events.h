// The moments of a drive an owner looks for: hard braking and hard
// acceleration (from the GPS speed), impacts (from the G-sensor), and speed
// over a limit. Each becomes one mark with its start, end and peak, so a
// braking that lasts two seconds is one mark, not twenty.
// Pure functions over plain records: any thread, no locking.
#pragma once
#include <cstddef>
#include <vector>

#include "accel_sample.h" // kStandardGravity
#include "series_columns.h"

enum class TrackEventKind {
    kHardBraking,
    kHardAcceleration,
    kImpact,
    kOverSpeed,
    kLockedClip, // marked by the trip (a clip the camera locked), never found here
};

struct TrackEvent {
    TrackEventKind kind = TrackEventKind::kImpact;
    double start_s = 0; // on the series' clock
    double end_s = 0;
    float peak = 0; // g for the first three kinds, m/s for kOverSpeed
};

struct TrackEventRules {
    double g_threshold = 0.4;   // braking, acceleration and impacts beyond this
    double speed_limit_mps = 0; // 0: no speed marks
    double merge_s = 3.0;       // marks of one kind closer than this are one
};

// Beyond this a change of GPS speed is a bad fix, not a car (1.5 g).
constexpr double kEventMaxSpeedChangeG = 1.5;

// Marks found in `speed` (m/s, time order) and `horizontal_g` (g, time order;
// either may be empty). Braking and acceleration come from the change of
// speed between fixes 0.5 s to 3 s apart (closer fixes are too noisy, farther
// ones are a gap); impacts from sensor samples beyond the threshold at a
// moment the speed does not explain. Sorted by start.
std::vector<TrackEvent> track_events_find(const SeriesSample* speed, size_t speed_count,
                                          const SeriesSample* horizontal_g, size_t g_count,
                                          const TrackEventRules& rules);

// The horizontal part of three-axis sensor samples, in g: the axis whose
// mean lies nearest to 1 g in size is taken as the vertical one (it carries
// gravity), the other two make the horizontal magnitude. `xyz` holds three
// values per sample. Empty for no samples.
std::vector<SeriesSample> series_horizontal_g(const double* time_s, const float* xyz, size_t count);

// The index of the first mark starting after `time_s` (plus a small slack so
// that a jump to a mark and a second press moves on), or -1; and of the last
// mark starting before it.
int track_event_next(const std::vector<TrackEvent>& events, double time_s);
int track_event_previous(const std::vector<TrackEvent>& events, double time_s);
