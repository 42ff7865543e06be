// The telemetry line of the control bar: date and time, speed, heading,
// position and altitude of the picture on screen, from the clip's track
// cursor (gps/track_cursor.h), which the engine reads once when it opens the
// file and hands to the window. TelemetryLineText is a pure function of it
// and may run on any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gps/track_cursor.h"
#include "gps/unit_text.h"

// The line's source is the clip's track cursor: its fixes, the video's start
// by the camera's clock, the clock offset, the camera's name and the shift.
using TelemetrySource = TrackCursor;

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

// Speed and altitude are shown in `units`.
std::string TelemetryLineText(const TelemetrySource* source, int64_t picture_us, int64_t shift_us,
                              int64_t (*zone)(int64_t utc_s) = SystemZoneOffset,
                              UnitSystem units = UnitSystem::kMetric);
// The line with the playback speed while it is not 1x: "播放速度 2×"
// (translated) at the end of its first line, or alone when the line is empty.
std::string TelemetryLineWithSpeed(const std::string& line, double speed);

// The line with the cursor's own shift, read once.
std::string TelemetryLineText(const TelemetrySource* source, int64_t picture_us,
                              UnitSystem units = UnitSystem::kMetric);
