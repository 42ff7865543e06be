// The telemetry caption over the picture: the time and the speed of the
// picture on screen in one short line, which the engine's display lays over
// the picture (player/picture_caption.h). Full screen shows it unless the user
// turns it off; the window, where the telemetry line stands under the
// picture, only when the user turns it on. Each choice is remembered.
#pragma once
#include <cstdint>
#include <string>

#include "telemetry_line.h"

// Where the caption is shown. Loaded and saved in the program's settings
// ("Settings": "CaptionFullScreen", 1 unless set; "CaptionWindow", 0 unless
// set). Any thread (one writer at a time: the window thread).
struct CaptionChoice {
    bool full_screen = true;
    bool window = false;
};
CaptionChoice LoadCaptionChoice();
bool SaveCaptionChoice(const CaptionChoice& choice);

// The caption for the picture at `picture_us` with the cursor's own shift:
// "" without a source; the time as the telemetry line gives it and the speed
// when known ("2024-03-09 11:30:00 UTC-03:00  52 km/h"); "无GPS信号"
// (translated) when no fix is near. Pure but for the translation; any thread.
std::string TelemetryCaptionText(const TelemetrySource* source, int64_t picture_us,
                                 UnitSystem units = UnitSystem::kMetric,
                                 int64_t (*zone)(int64_t utc_s) = SystemZoneOffset);

// The caption's font size in pixels for a video area `area_height` pixels
// high: a thirty-sixth of it, at least 12.
int CaptionFontPx(int area_height);
