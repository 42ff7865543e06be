// The places a file's GPS track may come from, as one table that
// gps_track_collect walks in order: the first source that applies and gives
// fixes makes the track. A new layout is one parser file and one row here.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"
#include "video_clock.h"

#include <cstddef>

struct AVFormatContext;

// What a source may look at. `format` may be null (no demuxer: box layouts
// and sidecars only); `file` is null when the file cannot be opened or is no
// ISO/QuickTime file, so box layouts do not apply.
struct GpsSourceInput {
    const char* path = nullptr;
    const AVFormatContext* format = nullptr;
    const GpsFile* file = nullptr;
    const VideoClock* clock = nullptr;
};

struct GpsSource {
    const char* name;                          // the track's `source` unless read sets one
    bool (*applies)(const GpsSourceInput& in); // cheap: no file reads
    bool (*read)(const GpsSourceInput& in, GpsTrack* found); // true when fixes were found
};

// The table, in the order the sources are tried. Pure data.
const GpsSource* gps_sources(size_t* count);
