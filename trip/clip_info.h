// One clip of a drive as read once when a folder or a set of files is opened:
// where its start time comes from, how long it runs, its GPS track.
// Plain record, owned by whoever declared it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "clip_name.h"
#include "gps/gps_fix.h"
#include "gps/track_cursor.h"

// Where a clip's start time was taken from, most trusted first.
enum ClipStartSource {
    kStartFromGps = 0,   // the first fix's UTC less its picture time
    kStartFromContainer, // the container's creation time
    kStartFromName,      // the stamp in the file name
    kStartFromFileTime,  // the file's modification time less the duration
    kStartUnknown,
};

struct ClipInfo {
    std::string path;
    bool playable = false; // the file opened and has a video or audio stream
    std::string error;     // why it is not playable, when it is not
    double duration_s = 0; // 0 when unknown
    GpsTrack track;        // empty when the clip has no GPS track
    // The same track as the clip's cursor (null without one): playing the
    // clip, the engine takes it instead of reading the track again. Shared.
    std::shared_ptr<TrackCursor> cursor;
    ClipName name; // what the file name says

    // Each candidate start, microseconds since 1970 (UTC for GPS; the others
    // as the camera wrote them, often its local time).
    bool has_gps_start = false;
    int64_t gps_start_us = 0;
    bool has_container_start = false;
    int64_t container_start_us = 0;
    bool has_file_start = false;
    int64_t file_start_us = 0;

    // The start used for grouping, on the scale of the most trusted source
    // of the set (trip_group fills these).
    ClipStartSource start_source = kStartUnknown;
    int64_t start_us = 0;
};

// Reads `path` once: container duration and creation time, the GPS track,
// the name's stamp and the file time. A clip that cannot be opened is
// returned with playable false and the reason in error. The libraries' own
// log lines about the file are not printed (the reason is in error). Any
// thread; blocking I/O; installs the process's libav log callback once.
void clip_probe(const char* path, ClipInfo* out);

// The name of a start source ("GPS", "container", "file name", "file time").
const char* clip_start_source_name(ClipStartSource source);
