/*
 * Builds a clip's cursor from its raw fixes, then answers questions about a picture time from it.
 * Building has a fixed order: the fixes are sorted, turned into the telemetry track, and that
 * track together with the video's start gives the clock offset. The lookups take the cursor as
 * const, so the atomic shift is the one word they share with a writer. The trace lookup subtracts
 * the shift from the picture time instead of moving the fixes, so the times it hands out are the
 * fixes' own, unshifted ones.
 */
#include "track_cursor.h"

#include "gps_track.h"
#include "track_rules.h"
#include "video_start.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

std::string metadata_value(const AVFormatContext* format, const char* key)
{
    // With flags 0 av_dict_get compares the whole key but ignores case, so "make" also finds
    // "Make". A null format or dictionary, or a missing entry, ends as "".
    const AVDictionaryEntry* e =
        format && format->metadata ? av_dict_get(format->metadata, key, nullptr, 0) : nullptr;
    return e && e->value ? e->value : "";
}

// "make model" as the container names the camera, on one line and without the
// characters of a key file's syntax (the window keeps a shift per camera);
// else the GPS layout's name.
std::string camera_name(const AVFormatContext* format, const GpsTrack& track)
{
    std::string make = metadata_value(format, "make");
    std::string model = metadata_value(format, "model");
    if (make.empty())
        make = metadata_value(format, "com.apple.quicktime.make");
    if (model.empty())
        model = metadata_value(format, "com.apple.quicktime.model");
    std::string name = make;
    // The space goes in only after a make, so a model alone does not start with a blank.
    if (!model.empty())
        name += (name.empty() ? "" : " ") + model;
    std::string out;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
    // below 0x20, and turn UTF-8 names into underscores.
    for (char c : name)
        out += (static_cast<unsigned char>(c) < 0x20 || c == '[' || c == ']' || c == '=') ? '_' : c;
    if (out.empty() && !track.source.empty())
        out = "layout " + track.source;
    return out;
}

bool sorted_by_time(const std::vector<GpsFix>& fixes)
{
    // Fixes with equal times count as sorted.
    return std::is_sorted(fixes.begin(), fixes.end(),
                          [](const GpsFix& a, const GpsFix& b) { return a.time_us < b.time_us; });
}

} // namespace

TrackCursor::TrackCursor(const TrackCursor& other)
    : track(other.track), has_video_start(other.has_video_start),
      video_start_utc_us(other.video_start_utc_us), has_clock_offset(other.has_clock_offset),
      clock_offset_us(other.clock_offset_us), camera(other.camera), shift_us(other.shift_us.load())
{
}

TrackCursor& TrackCursor::operator=(const TrackCursor& other)
{
    track = other.track;
    has_video_start = other.has_video_start;
    video_start_utc_us = other.video_start_utc_us;
    has_clock_offset = other.has_clock_offset;
    clock_offset_us = other.clock_offset_us;
    camera = other.camera;
    shift_us.store(other.shift_us.load());
    return *this;
}

// Running out of memory inside the try gives null; other exceptions pass to the caller. The track
// comes by value, so a caller that is done with it can move it in.
std::shared_ptr<TrackCursor> track_cursor_make(GpsTrack track, const AVFormatContext* format,
                                               const char* path, int64_t now_utc_us)
{
    if (track.fixes.empty())
        return nullptr;
    try {
        // The telemetry build and the binary search in track_cursor_trace_fix both rely on time
        // order, so this comes first.
        if (!sorted_by_time(track.fixes))
            gps_track_sort(&track);
        auto cursor = std::make_shared<TrackCursor>();
        gps_telemetry_build(track, now_utc_us, &cursor->track);
        cursor->has_video_start =
            gps_video_start_utc(format, path ? path : "", &cursor->video_start_utc_us);
        // The offset is measured against the video's start; without one there is nothing to
        // compare and has_clock_offset stays false.
        if (cursor->has_video_start)
            cursor->has_clock_offset = gps_clock_offset(cursor->track, cursor->video_start_utc_us,
                                                        &cursor->clock_offset_us);
        cursor->camera = camera_name(format, track);
        cursor->accel = std::move(track.accel);
        return cursor;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<TrackCursor> track_cursor_read(const char* path, const AVFormatContext* format)
{
    GpsTrack track;
    if (gps_track_collect(path, format, &track) == 0)
        return nullptr;
    // The seconds are widened to 64 bits before the multiplication, which would overflow a 32-bit
    // time_t.
    return track_cursor_make(std::move(track), format, path,
                             static_cast<int64_t>(std::time(nullptr)) * 1000000);
}

int64_t track_cursor_shift(const TrackCursor& cursor)
{
    // Relaxed order is enough: the shift is a single word and no other data is published through
    // it.
    return cursor.shift_us.load(std::memory_order_relaxed);
}

void track_cursor_set_shift(TrackCursor* cursor, int64_t shift_us)
{
    cursor->shift_us.store(shift_us, std::memory_order_relaxed);
}

bool track_cursor_trace_fix(const TrackCursor& cursor, int64_t picture_us, TraceFix* out)
{
    const TelemetryTrack& t = cursor.track;
    if (t.kept.empty())
        return false;
    // The fix's own time the picture stands for; saturated, so that no picture
    // time or shift can overflow.
    const int64_t at = gps_sub_sat(picture_us, track_cursor_shift(cursor));
    // Example: picture 1,000,000 with shift 200,000 gives at = 800,000, lo = 780,000 and hi =
    // 820,000. Fixes from 780,001 to 819,999 match, both ends being excluded.
    const int64_t lo = gps_sub_sat(at, kTraceMatchUs);
    const int64_t hi = gps_add_sat(at, kTraceMatchUs);
    // The kept fixes are in time order: the first later than lo is the only
    // candidate.
    auto it = std::upper_bound(t.kept.begin(), t.kept.end(), lo,
                               [&](int64_t v, size_t i) { return v < t.fixes[i].time_us; });
    // The earliest fix in the window wins, not the nearest: with fixes at 790,000 and 800,000 the
    // first is returned. When none matches, *out is left untouched.
    if (it == t.kept.end() || !(t.fixes[*it].time_us < hi))
        return false;
    const GpsFix& f = t.fixes[*it];
    out->index = *it;
    out->latitude = f.latitude;
    out->longitude = f.longitude;
    out->time_us = f.time_us;
    return true;
}

Telemetry track_cursor_sample(const TrackCursor& cursor, int64_t picture_us)
{
    return gps_telemetry_at(cursor.track, picture_us, track_cursor_shift(cursor));
}

Telemetry track_cursor_sample_at(const TrackCursor& cursor, int64_t picture_us, int64_t shift_us)
{
    return gps_telemetry_at(cursor.track, picture_us, shift_us);
}

bool track_cursor_joins(const TrackCursor& cursor, size_t from, size_t to)
{
    const std::vector<GpsFix>& fixes = cursor.track.fixes;
    if (from >= fixes.size() || to >= fixes.size())
        return false;
    return !gps_trace_break(fixes[from], fixes[to]);
}

std::vector<GpsPoint> track_cursor_points(const TrackCursor& cursor)
{
    std::vector<GpsPoint> out;
    out.reserve(cursor.track.kept.size());
    for (size_t i : cursor.track.kept) {
        const GpsFix& f = cursor.track.fixes[i];
        // Narrowing to float costs precision: beyond 128 degrees neighbouring floats lie about
        // 0.000015 degrees apart, some 1.7 m at the equator. The time is stored without the shift,
        // so whoever places these points against pictures must apply it.
        out.push_back(
            GpsPoint{static_cast<float>(f.latitude), static_cast<float>(f.longitude), f.time_us});
    }
    return out;
}

void track_cursor_records(const TrackCursor& cursor, GpsPoint** points, int32_t* count)
{
    *points = nullptr;
    *count = 0;
    const std::vector<GpsPoint> kept = track_cursor_points(cursor);
    if (kept.empty())
        return;
    // Allocated with malloc because the caller releases it with free(). The outputs were cleared
    // first, so an empty trace or a failed allocation leaves null and 0.
    auto* out = static_cast<GpsPoint*>(std::malloc(kept.size() * sizeof(GpsPoint)));
    if (!out)
        return;
    std::memcpy(out, kept.data(), kept.size() * sizeof(GpsPoint));
    *points = out;
    *count = static_cast<int32_t>(kept.size());
}
