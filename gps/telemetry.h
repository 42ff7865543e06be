// What the picture at a given time shows of the track: position, speed,
// course, altitude and UTC interpolated between the fixes around it, or
// nothing when no fix lies within kTelemetryReachUs.
// A TelemetryTrack is built once per file and then only read: lookups may run
// on any thread at once; building it is a plain function of the fixes.
#pragma once
#include "gps_fix.h"
#include "track_rules.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture further than this from every fix has no telemetry.
constexpr int64_t kTelemetryReachUs = 2000000;

// The fixes of one file with what the lookups need beside them.
struct TelemetryTrack {
    std::vector<GpsFix> fixes;     // sorted by time_us
    std::vector<TraceRole> roles;  // per fix
    std::vector<bool> usable_utc;  // per fix
    std::vector<GpsMotion> motion; // per fix: the layout's or derived
    std::vector<size_t> kept;      // indices of the fixes that are not spikes, in order
};

// Builds the lookup data from `track` (fixes sorted by time_us, as
// gps_track_collect gives them). `now_utc_us` bounds the UTC that is believed.
void gps_telemetry_build(const GpsTrack& track, int64_t now_utc_us, TelemetryTrack* out);

// The telemetry of one picture: its position and time, and speed, course and
// altitude as a fix's motion (satellites and quality those of the nearest
// fix). Every value is finite when its flag is set.
struct Telemetry : GpsMotion {
    bool valid = false;   // a fix lies within reach (or the track is one fix)
    size_t fix_index = 0; // the nearest fix (index into TelemetryTrack::fixes)
    double latitude = 0, longitude = 0;
    bool has_utc = false;
    int64_t utc_us = 0;
};

// Telemetry for the picture at `picture_us` on the presentation clock, with
// the track shifted by `shift_us` against the pictures (a fix at time_us
// belongs to the picture at time_us + shift_us). Between two fixes of one
// piece the values are linear in time (the course the shorter way round);
// across a gap the nearer fix is used as it is. A track of one fix gives that
// fix at every time, without speed.
Telemetry gps_telemetry_at(const TelemetryTrack& track, int64_t picture_us, int64_t shift_us = 0);

// Median over the fixes with usable UTC of (fix UTC - (video_start_utc_us +
// fix time)): how far the GPS clock is ahead of the camera's clock. False when
// no fix has usable UTC.
bool gps_clock_offset(const TelemetryTrack& track, int64_t video_start_utc_us, int64_t* offset_us);
