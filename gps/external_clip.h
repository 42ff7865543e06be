// Matching a track from another device (external_track.h) to a clip: the
// clip's start by the camera's clock (video_start.h) and its duration pick
// the fixes, which become the clip's track cursor in place of the file's own.
//
// Cameras often write their local time as if it were UTC: when the start read
// as UTC meets no fix, the same stamp read as the machine's local time (TZ) is
// tried, and the match says which reading it used. The user's track shift
// (`[` `]`) corrects what is left over, as for a camera's own track.
#pragma once
#include "gps_fix.h"
#include "track_cursor.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;

// A track file as read once: its path (for messages) and its fixes with UTC,
// sorted by time. Plain record, owned by whoever read it; read-only after.
struct ExternalTrackFile {
    std::string path;
    GpsTrack utc;
};

// What matching gave for one clip.
struct ExternalClipMatch {
    // The clip's fixes on its picture clock, with their UTC; empty when none.
    GpsTrack track;
    // The clip's start that was used (microseconds since 1970, UTC) and
    // whether the camera's stamp was read as the machine's local time.
    int64_t clip_start_utc_us = 0;
    bool local_time = false;
    // One line for the user: which reading matched how many fixes, or why
    // nothing matched. Names the track file and the clip.
    std::string message;
};

// Reads `path` into *out (external_track_read). False with *error set to
// "wayloom: PATH: reason" when the file gives no fix with a time. Blocking I/O.
bool external_track_load(const char* path, ExternalTrackFile* out, std::string* error);

// The camera's stamp `stamp_us` (the clock's fields written as if UTC) read as
// the machine's local time instead: the UTC it stands for. Pure apart from the
// zone (TZ); any thread.
int64_t external_local_stamp_to_utc(int64_t stamp_us);

// Matches `file` to the clip `clip_path`, opened as `format` (its creation
// time and duration; may be null: then only the file name's stamp, and the
// track runs to the clip's end unknown, so nothing matches). True when at
// least one fix lies within the clip. Pure apart from the zone; any thread.
bool external_track_match(const ExternalTrackFile& file, const AVFormatContext* format,
                          const char* clip_path, ExternalClipMatch* out);

// Opens `clip_path` through the media opener (header only), matches `file`
// and builds the clip's cursor from the matched fixes, the camera named as the
// container names it. Null with match->message saying why when the clip cannot
// be read or no fix lies within it. Any thread; blocking I/O.
std::shared_ptr<TrackCursor> external_track_clip_cursor(const ExternalTrackFile& file,
                                                        const char* clip_path,
                                                        ExternalClipMatch* match);
