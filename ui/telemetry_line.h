// The telemetry line of the control bar: date and time, speed, heading,
// position and altitude of the picture on screen, from the file's GPS track.
//
// A TelemetrySource is read once per playback on a worker thread and is
// immutable afterwards (shared by pointer); TelemetryLineText is a pure
// function of it and may run on any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gps/telemetry.h"

struct TelemetrySource {
    TelemetryTrack track;
    // The video's start by the camera's clock (container time or file name).
    bool has_video_start = false;
    int64_t video_start_utc_us = 0;
    // GPS UTC minus the camera's clock, when both are known.
    bool has_clock_offset = false;
    int64_t clock_offset_us = 0;
    // Who recorded it, for the per-camera track shift: "make model" from the
    // container, else "layout " and the GPS layout's name.
    std::string camera;
    // The shift last chosen for that camera (0 when none), read at load.
    int64_t camera_shift_us = 0;
};

// The per-camera track shifts: $XDG_CONFIG_HOME/wayloom/cameras.ini, one
// group per camera, the shift in milliseconds under "track_shift_ms". Any
// thread (one writer at a time: the window thread).
constexpr const char* kCameraSettingsFile = "cameras.ini";
int64_t LoadCameraShiftUs(const std::string& camera);
bool SaveCameraShiftUs(const std::string& camera, int64_t shift_us);

// Steps of the track-shift keys: '[' and ']' move the track 0.1 s earlier or
// later against the pictures (with Shift 1 s), '\' sets it back to 0. The
// shift is held within +-1 hour. False for any other key.
constexpr int64_t kTrackShiftStepUs = 100000;
constexpr int64_t kTrackShiftBigStepUs = 1000000;
constexpr int64_t kTrackShiftLimitUs = 3600LL * 1000000;
bool TrackShiftForKey(unsigned vk, bool shift_down, int64_t current_us, int64_t* next_us);

// Opens `path` and reads its track; null when it has no track or cannot be
// read. Blocking I/O; any thread.
std::shared_ptr<const TelemetrySource> LoadTelemetrySource(const std::string& path);

// East of UTC in seconds of the system's time zone at `utc_s` (localtime_r).
int64_t SystemZoneOffset(int64_t utc_s);

// The line for the picture at `picture_us` with the track shifted by
// `shift_us`: "" without a source; "无GPS信号" (translated, and the shift
// when not 0) when no fix is near; else two lines, the time (local, with its UTC offset; "UTC" when
// only the camera's own clock is known), the camera's clock offset beyond 1 s and the track shift
// when not 0, then speed, heading, position and altitude. `zone` gives the zone offset
// (SystemZoneOffset unless a test says). Texts shown here and by the still ("已保存 %s"),
// translated; a format's one "%s" is replaced by `arg`.
std::string TelemetryMessage(const char* msgid, const std::string& arg);

std::string TelemetryLineText(const TelemetrySource* source, int64_t picture_us, int64_t shift_us,
                              int64_t (*zone)(int64_t utc_s) = SystemZoneOffset);
