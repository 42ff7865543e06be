// The figures of a drive: how far it went, how long it was on the move, its
// top and average speed; for one clip's track and summed over a trip.
//
// Pure functions over plain records: any thread, no locking. Units: metres,
// seconds, metres per second.
#pragma once
#include <cstdint>
#include <vector>

#include "gps/gps_fix.h"

// Between two fixes slower than this the vehicle stands: a parked stretch
// (the receiver's drift of a metre or two) adds neither distance nor moving
// time.
constexpr double kMovingMinSpeedMps = 1.0;

struct TripFigures {
    double distance_m = 0;
    double moving_s = 0;
    double top_speed_mps = 0; // 0 when the track never moved
    // distance over moving time; 0 when it never moved.
    double average_speed_mps() const { return moving_s > 0 ? distance_m / moving_s : 0; }
    bool has_track = false; // at least one fix was read
};

// The figures of one track (fixes sorted by time_us). Only steps between two
// fixes of the same piece of the trace count (track_rules.h): a gap or a jump
// starts a new piece and adds nothing, a spike is left out. A step counts when
// it is at least kMovingMinSpeedMps; the top speed is the fastest of those
// steps or of the layout's own speeds of the fixes kept, whichever is higher.
TripFigures trip_figures(const GpsTrack& track);

// The figures of several clips driven one after another: sums, the top of
// the tops. The steps across the joins are not counted.
TripFigures trip_figures_sum(const std::vector<TripFigures>& parts);
