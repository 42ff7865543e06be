// The map's trace at speed: above 1x the pictures shown lie further apart than
// the fixes (some are dropped, the rest thinned to what a screen shows), so a
// picture that matches no fix would leave the fixes it passed off the trace.
// Each picture shown hands on every fix passed since the picture before it.
#pragma once
#include "gps/track_cursor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The trace's fixes (spikes left out) whose time plus the cursor's shift lies in
// [from_us, to_us), in time order, at most `most` (the latest ones when there
// are more). Pure; any thread.
std::vector<TraceFix> trace_fixes_between(const TrackCursor& cursor, int64_t from_us, int64_t to_us,
                                          size_t most);

// A forward step longer than this between two pictures shown is a jump (a seek
// or the next clip), not playback: the fixes over it are not handed on.
constexpr int64_t kTraceCatchUpMostUs = 30 * 1000000LL;

// At most this many fixes are handed on for one picture.
constexpr size_t kTraceCatchUpMostFixes = 64;

// The fixes to hand on for the picture at `picture_us` shown after the one at
// `previous_us` (INT64_MIN none): above 1x, moving forward by less than
// kTraceCatchUpMostUs and not a seek's landing, those in
// [previous_us + kTraceMatchUs, picture_us + kTraceMatchUs), which a fix matched
// by the picture (track_cursor_trace_fix) ends; otherwise none, and the caller
// does as at 1x. `handled` says which. Pure but for the speed; event-loop thread.
std::vector<TraceFix> speed_trace_fixes(const TrackCursor& cursor, int64_t previous_us,
                                        int64_t picture_us, bool landing, bool* handled);
