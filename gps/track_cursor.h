// One clip's GPS track as everything that shows it asks for it: what lies at
// picture time t. The map's trace gets the fix within 20 ms of the picture,
// the telemetry line and the CSV the sample interpolated there, both through
// the track shift that the cursor keeps and applies, here and nowhere else.
//
// A cursor is built once per clip: when the file is opened (demuxer_open), or
// from the track a trip's probe has read already. It is shared: the engine's
// display thread and the window thread read it at once. Everything but the
// shift is fixed once built and read without a lock; the shift is an atomic
// word that the window thread writes and any thread reads.
#pragma once
#include "gps_point.h"
#include "telemetry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

// A fix matches a picture when its shifted time lies strictly within this.
constexpr int64_t kTraceMatchUs = 20000;

struct TrackCursor {
    // ---- fixed once built; any thread, no lock ----
    // The fixes in time order, their roles (pieces, spikes), usable UTC and
    // motion (telemetry.h).
    TelemetryTrack track;
    // The video's start by the camera's clock (container time or file name).
    bool has_video_start = false;
    int64_t video_start_utc_us = 0;
    // GPS UTC minus the camera's clock, when both are known.
    bool has_clock_offset = false;
    int64_t clock_offset_us = 0;
    // Who recorded it: "make model" from the container, else "layout " and
    // the GPS layout's name; "" when neither is known.
    std::string camera;
    // The clip's accelerometer readings in time order (accel_sample.h).
    std::vector<AccelSample> accel;

    // ---- atomic: written by the window thread, read by any ----
    // How far the track is shifted against the pictures, microseconds: a fix
    // stamped t belongs to the picture at t + shift.
    std::atomic<int64_t> shift_us{0};

    TrackCursor() = default;
    // Copies take the shift as it is at that moment.
    TrackCursor(const TrackCursor& other);
    TrackCursor& operator=(const TrackCursor& other);
};

// Builds the cursor of `track` (sorted here when it is not), with what the
// opened file says beside it (`format` may be null) and the file name's time
// stamp. `now_utc_us` bounds the UTC that is believed. Null when the track has
// no fix or memory runs out. Any thread; the caller shares the result.
std::shared_ptr<TrackCursor> track_cursor_make(GpsTrack track, const AVFormatContext* format,
                                               const char* path, int64_t now_utc_us);

// Reads the track of `path` (opened as `format`, which may be null: then only
// box layouts and sidecars) and builds its cursor, the system clock bounding
// the UTC. Null when the file has no track. Any thread; blocking I/O.
std::shared_ptr<TrackCursor> track_cursor_read(const char* path, const AVFormatContext* format);

// The shift (microseconds). Any thread.
int64_t track_cursor_shift(const TrackCursor& cursor);
// Sets it. The window thread (any thread is safe).
void track_cursor_set_shift(TrackCursor* cursor, int64_t shift_us);

// A fix of the trace: its index in cursor.track.fixes, its position and time.
struct TraceFix {
    size_t index = 0;
    double latitude = 0, longitude = 0;
    int64_t time_us = 0;
};

// The fix the map's trace gets for the picture at `picture_us`: the first
// fix in time order (spikes left out) whose time plus the shift lies strictly
// within kTraceMatchUs of the picture. False when none does. O(log n); any
// thread.
bool track_cursor_trace_fix(const TrackCursor& cursor, int64_t picture_us, TraceFix* out);

// The telemetry of the picture at `picture_us` with the cursor's shift
// (interpolated between the fixes around it; see gps_telemetry_at). Any thread.
Telemetry track_cursor_sample(const TrackCursor& cursor, int64_t picture_us);
// The same with a given shift, for a reading that shows the shift it used.
Telemetry track_cursor_sample_at(const TrackCursor& cursor, int64_t picture_us, int64_t shift_us);

// True when the trace goes on from fix `from` to fix `to` (indices into
// cursor.track.fixes) as one piece: neither a gap nor a jump lies between
// them (track_rules.h). Any thread.
bool track_cursor_joins(const TrackCursor& cursor, size_t from, size_t to);

// The fixes of the trace (spikes left out) in time order, narrowed to the
// demuxer's records. Any thread.
std::vector<GpsPoint> track_cursor_points(const TrackCursor& cursor);
// The same as a malloc'd array the caller frees (free()), *count its length;
// null and 0 when memory runs out.
void track_cursor_records(const TrackCursor& cursor, GpsPoint** points, int32_t* count);
