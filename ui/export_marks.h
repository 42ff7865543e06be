// The span marked for export on the clip that plays, or over a trip on the
// trip's clock (so that the start and the end may lie in different clips):
// `i` marks its start and `o` its end at the picture on screen, `x` the 30 s
// around it (20 s before, 10 s after). Ctrl+E then opens "导出片段…"
// (ui/export_dialog.h) for the span.
// Plain record and pure functions; window thread.
#pragma once
#include <cstdint>
#include <string>

struct ExportMarks {
    std::string path; // the clip (or the trip, ExportTripKey) the marks belong to
    bool has_in = false, has_out = false;
    int64_t in_us = 0, out_us = 0; // on the clip's clock (the trip's for a trip)
};

// The name marks over a trip go by: its first clip's path, marked as a trip's.
std::string ExportTripKey(const std::string& first_clip);

// Sets the marks for key `key` ('I', 'O' or 'X') at `picture_us` of the
// clip (or trip) `path` (`duration_us` long, 0 when not known); marks of
// another clip or trip are dropped first. An end before the start moves the start to the clip's
// beginning. False for any other key.
bool ExportMarkForKey(unsigned key, const std::string& path, int64_t picture_us,
                      int64_t duration_us, ExportMarks* marks);

// True when the marks make a span of `path` to export.
bool ExportMarksReady(const ExportMarks& marks, const std::string& path);

// The marks' part inside a clip that begins at `offset_us` of the marks'
// clock (a trip's; 0 for a clip's own marks) and runs `duration_us`
// (0: not known, then the clip is taken to run on to the marks' end): each
// mark on the clip's clock in milliseconds, -1 where the clip holds none. A
// span that runs over the clip's start or end is marked at that end; one
// that misses the clip marks nothing.
void ExportMarksInClip(const ExportMarks& marks, int64_t offset_us, int64_t duration_us, int* in_ms,
                       int* out_ms);

// The note the line shows: "片段 00:00:02.000–00:00:12.000", or the one
// mark set ("入点 00:00:02.000", "出点 ...").
std::string ExportMarksText(const ExportMarks& marks);
