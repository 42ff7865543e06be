// The burned-in version: a clip re-encoded as H.264 (libx264 through
// libavcodec) with the telemetry line drawn on every picture by libavfilter's
// drawtext: the time in the system's zone with its UTC offset, the speed,
// the heading and the position, as the window's line shows them
// (gps/telemetry_text.h). Optionally the other channel's picture as an
// inset in the top right corner (libavfilter's overlay, on the two cuts'
// common clock) and a small drawing of the track with the vehicle's place
// in the top left one (track_drawing.h). The sound is copied unchanged.
// Written under a temporary name and renamed when whole (output_file.h).
// Runs on the caller's thread; blocking I/O and CPU-heavy.
#pragma once
#include "export_control.h"
#include "gps/gps_fix.h"

#include <cstdint>
#include <string>
#include <vector>

struct BurnInOptions {
    int crf = 23;                    // x264's constant rate factor, 0 (lossless) .. 51
    std::string preset = "veryfast"; // x264's preset
    int threads = 0;                 // encoder threads; 0 lets x264 choose
    bool inset = false;              // the other channel's picture, where there is one
    bool track_map = false;          // the drawing of the track and the vehicle's place
};

// The quality choices the window offers, as x264's rate factor: "high"
// (18), "normal" (23) and "small" (28). Returns the rate factor, or -1 for
// another name. Pure.
int export_burn_in_quality(const std::string& name);

// The other channel for the inset: its cut, and where its clock's zero lies
// on the source's clock (its picture at t shows beside the source's at
// t + shift_us).
struct BurnInInset {
    std::string path;
    int64_t shift_us = 0;
};

// Re-encodes `source` (a cut, on whose clock `track` lies) into `out_path`,
// with `inset` (may be null; used when options.inset) in its corner.
// Returns 0, or -1 with *error (one line naming the file; "cancelled").
int export_burn_in(const std::string& source, const GpsTrack& track, const BurnInOptions& options,
                   const std::string& out_path, const ExportControl& control, std::string* error,
                   const BurnInInset* inset = nullptr);

// One channel's cut for export_burn_in_all: the cut, its track (on its
// clock; must outlive the call), where its clock's zero lies on the span's
// common clock, and the burned-in version's path.
struct BurnInCut {
    std::string path;
    const GpsTrack* track = nullptr;
    int64_t zero_us = 0;
    std::string out_path;
};

// Burns in every cut of `cuts` in turn, each with the next one (the last
// with the first) as its inset when options.inset and there are several.
// The progress runs over all of them. Returns 0, or -1 with *error; the
// versions already written stay (the caller removes them).
int export_burn_in_all(const std::vector<BurnInCut>& cuts, const BurnInOptions& options,
                       const ExportControl& control, std::string* error);

// The line drawn on the picture at `t_us` of `track`'s clock ("" when no fix
// is near). Times in the system's zone. Pure apart from the zone lookup.
struct TelemetryTrack;
std::string export_burn_in_line(const TelemetryTrack& track, int64_t t_us);
