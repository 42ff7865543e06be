// The burned-in version: a clip re-encoded as H.264 (libx264 through
// libavcodec) with the telemetry line drawn on every picture by libavfilter's
// drawtext: the time in the system's zone with its UTC offset, the speed,
// the heading and the position, as the window's line shows them
// (gps/telemetry_text.h). The sound is copied unchanged. Written under a
// temporary name and renamed when whole (output_file.h).
// Runs on the caller's thread; blocking I/O and CPU-heavy.
#pragma once
#include "export_control.h"
#include "gps/gps_fix.h"

#include <string>

struct BurnInOptions {
    int crf = 23;                    // x264's constant rate factor, 0 (lossless) .. 51
    std::string preset = "veryfast"; // x264's preset
    int threads = 0;                 // encoder threads; 0 lets x264 choose
};

// Re-encodes `source` (a cut, on whose clock `track` lies) into `out_path`.
// Returns 0, or -1 with *error (one line naming the file; "cancelled").
int export_burn_in(const std::string& source, const GpsTrack& track, const BurnInOptions& options,
                   const std::string& out_path, const ExportControl& control, std::string* error);

// The line drawn on the picture at `t_us` of `track`'s clock ("" when no fix
// is near). Times in the system's zone. Pure apart from the zone lookup.
struct TelemetryTrack;
std::string export_burn_in_line(const TelemetryTrack& track, int64_t t_us);
