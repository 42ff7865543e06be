// The cut: a span of one clip, or of consecutive clips of one channel of a
// trip, written as a new MP4 whose video and sound packets are those of the
// sources, copied unchanged (libavformat remux, nothing decoded). It begins
// at the video key frame at or before the span's start and ends before the
// first picture at or after its end. The GPS fixes and the accelerometer
// readings of the span go into the cut as a camm track (camm_track.h) on the
// cut's clock.
//
// Sources are opened read-only through the media opener (media/); the cut
// is written under a temporary name and renamed only when whole
// (output_file.h). Runs on the caller's thread; blocking I/O.
#pragma once
#include "export_control.h"
#include "gps/gps_fix.h"

#include <cstdint>
#include <string>
#include <vector>

// One clip's part of a span: its presentation clock's [from_us, to_us) and
// its track (may be null or empty). The pointer must outlive the cut.
struct ExportPiece {
    std::string path;
    int64_t from_us = 0;
    int64_t to_us = 0;
    const GpsTrack* track = nullptr;
};

// What a cut wrote.
struct CutResult {
    int64_t start_us = 0;            // where it begins on the first piece's clock (the key frame)
    int64_t duration_us = 0;         // its length
    GpsTrack track;                  // the fixes and readings written, on the cut's clock
    std::vector<int64_t> picture_us; // the pictures' presentation times on the cut's clock, sorted
    std::string error;               // one line naming the file, when the cut failed
};

// Writes `pieces`, in order, as one MP4 at `out_path`. Returns 0, or -1 with
// result->error set and nothing left at out_path (an existing file there is
// kept). Refuses to write over one of its sources.
int export_cut(const std::vector<ExportPiece>& pieces, const std::string& out_path,
               const ExportControl& control, CutResult* result);

// The fixes of `track` with time_us in [from_us, to_us), moved by -from_us
// (their motion with them). Pure.
GpsTrack export_track_span(const GpsTrack& track, int64_t from_us, int64_t to_us);
