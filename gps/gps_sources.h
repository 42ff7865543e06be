// The places a file's GPS track may come from, as one table that
// gps_track_collect walks in order: the first source that applies and gives
// fixes makes the track. Each parser file defines its own row (a GpsSource
// named gps_source_<layout>); gps_sources.cpp lists the rows in order, so a
// new layout is one parser file and one line there.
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
    // Every reader's rule: true when fixes were found (issues and
    // accelerometer readings may come without them).
    bool (*read)(const GpsSourceInput& in, GpsTrack* found);
};

// What rows ask of the input before reading (cheap; pure functions).
inline bool gps_source_has_format(const GpsSourceInput& in)
{
    return in.format != nullptr;
}
inline bool gps_source_has_boxes(const GpsSourceInput& in)
{
    return in.file != nullptr;
}
inline bool gps_source_has_format_and_boxes(const GpsSourceInput& in)
{
    return in.format != nullptr && in.file != nullptr;
}
inline bool gps_source_always(const GpsSourceInput&)
{
    return true;
}

// The reader of a row whose parser takes the file and the video's start.
template <bool (*Read)(const GpsFile*, int64_t, GpsTrack*)>
bool gps_source_read_box(const GpsSourceInput& in, GpsTrack* found)
{
    return Read(in.file, in.clock->first_us, found);
}
// ... and of one whose fixes carry their own times.
template <bool (*Read)(const GpsFile*, GpsTrack*)>
bool gps_source_read_box_untimed(const GpsSourceInput& in, GpsTrack* found)
{
    return Read(in.file, found);
}

// The table, in the order the sources are tried: `count` rows. Pure data.
const GpsSource* const* gps_sources(size_t* count);
