/*
 * Keeps the two caption on/off choices in the settings and works out the caption's text and font
 * size. The text comes from the track sample at the picture's time: a clock, from the sample's UTC
 * or else from the video's start time, then the speed.
 */
#include "telemetry_caption.h"

#include <algorithm>

#include "gps/telemetry_text.h"
#include "platform/profile.h"
#include "platform/translate.h"

namespace
{
const char kSection[] = "Settings";
const char kFullScreenEntry[] = "CaptionFullScreen";
const char kWindowEntry[] = "CaptionWindow";
} // namespace

CaptionChoice LoadCaptionChoice()
{
    CaptionChoice choice;
    choice.full_screen = AfxGetProfileInt(kSection, kFullScreenEntry, 1) != 0;
    choice.window = AfxGetProfileInt(kSection, kWindowEntry, 0) != 0;
    return choice;
}

bool SaveCaptionChoice(const CaptionChoice& choice)
{
    // Both entries are written before the results are combined, so a failed first write does not
    // skip the second.
    const bool a = AfxWriteProfileInt(kSection, kFullScreenEntry, choice.full_screen ? 1 : 0);
    const bool b = AfxWriteProfileInt(kSection, kWindowEntry, choice.window ? 1 : 0);
    return a && b;
}

std::string TelemetryCaptionText(const TelemetrySource* source, int64_t picture_us,
                                 UnitSystem units, int64_t (*zone)(int64_t utc_s))
{
    if (!source)
        return "";
    const Telemetry m = track_cursor_sample_at(*source, picture_us, track_cursor_shift(*source));
    if (!m.valid)
        return AfxTranslate("无GPS信号");
    std::string text;
    if (m.has_utc) {
        // Whole seconds rounded down, also before 1970: -1,500,000 us gives -2, where plain
        // division would give -1.
        const int64_t s = m.utc_us >= 0 ? m.utc_us / 1000000 : -((-m.utc_us + 999999) / 1000000);
        text = gps_format_clock(m.utc_us, true, zone ? zone(s) : 0);
    } else if (source->has_video_start) {
        text = gps_format_clock(source->video_start_utc_us + picture_us, false, 0);
    }
    if (m.has_speed)
        text += (text.empty() ? "" : "  ") + gps_format_speed(m.speed_mps, units);
    return text;
}

int CaptionFontPx(int area_height)
{
    // A height of 1080 gives 30; 300 would give 8 and is raised to 12.
    return std::max(12, area_height / 36);
}
