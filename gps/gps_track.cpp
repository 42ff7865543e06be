#include "gps_track.h"

#include "track_cursor.h"
#include "track_rules.h"

#include "accel_series.h"
#include "accel_sidecar.h"

#include "gps_file.h"
#include "gps_sources.h"
#include "video_clock.h"

#include <cstdlib>
#include <cstring>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

// Makes `found` the track, after the issues met in the sources tried before.
void adopt_track(GpsTrack* track, GpsTrack&& found)
{
    const std::vector<GpsIssue> own = std::move(found.issues);
    found.issues = std::move(track->issues);
    gps_issues_append(&found, own);
    *track = std::move(found);
}

// Box layouts live in ISO/QuickTime files only; other containers are not
// walked as boxes.
bool is_iso(const AVFormatContext* format)
{
    return !format || !format->iformat || !format->iformat->name ||
           std::strstr(format->iformat->name, "mov") || std::strstr(format->iformat->name, "mp4");
}

} // namespace

size_t gps_track_collect(const char* path, const AVFormatContext* format, GpsTrack* track)
{
    *track = GpsTrack{};
    if (!path)
        return 0;
    VideoClock clock;
    video_clock_build(format, &clock);
    GpsFile file;
    const bool boxes = is_iso(format) && gps_file_open(&file, path) == 0;
    GpsSourceInput in;
    in.path = path;
    in.format = format;
    in.file = boxes ? &file : nullptr;
    in.clock = &clock;
    size_t count = 0;
    const GpsSource* const* sources = gps_sources(&count);
    // A layout may give accelerometer readings without a single fix (a
    // camera indoors, a receiver without a lock): the first such readings
    // are kept when the track comes from nowhere else or carries none.
    std::vector<AccelSample> accel_only;
    for (size_t i = 0; i < count; ++i) {
        const GpsSource& source = *sources[i];
        if (!source.applies(in))
            continue;
        GpsTrack found;
        if (source.read(in, &found) && !found.fixes.empty()) {
            if (found.source.empty())
                found.source = source.name;
            adopt_track(track, std::move(found));
            break;
        }
        gps_issues_append(track, found.issues);
        if (accel_only.empty())
            accel_only = std::move(found.accel);
    }
    if (track->accel.empty())
        track->accel = std::move(accel_only);
    if (track->accel.empty())
        accel_sidecar_read(path, clock.first_us, track);
    if (boxes)
        gps_file_close(&file);
    gps_track_sort(track);
    gps_accel_sort(&track->accel);
    return track->fixes.size();
}

void gps_track_read(const char* path, AVFormatContext* format, GpsPoint** points, int32_t* count)
{
    *points = nullptr;
    *count = 0;
    // The records are the fixes of the track cursor's trace: a single fix
    // that jumps away and straight back is a receiver's glitch and never
    // reaches the trace.
    const std::shared_ptr<TrackCursor> cursor = track_cursor_read(path, format);
    if (!cursor)
        return;
    track_cursor_records(*cursor, points, count);
}
