// A track from another device (gps/external_clip.h) put into probed clips:
// each clip whose start meets fixes of the track takes them as its track and
// cursor, in place of its own; the others keep theirs.
#pragma once
#include <string>
#include <vector>

#include "clip_info.h"
#include "gps/external_clip.h"

// Matches `file` to `clip` (probed already: clip_probe) and, when fixes lie
// within it, replaces its track, its cursor and its GPS start with theirs.
// Returns whether it did; *message (may be null) gets the match's line for
// the user either way. Any thread; blocking I/O (opens the clip's header).
bool clip_use_external_track(const ExternalTrackFile& file, ClipInfo* clip, std::string* message);
