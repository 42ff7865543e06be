/*
 * Builds the text of the telemetry line and handles the track shift it depends on, which is loaded
 * and saved per camera and stepped by key. The line is made by sampling the track at the picture's
 * time with the shift applied, then joining the known values into a time line and a values line.
 * The playback speed is added afterwards to the finished text. Shifts are microseconds in memory
 * and milliseconds in the settings file.
 */
#include "telemetry_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/config_key_file.h"
#include "platform/translate.h"
#include "platform/wnd.h"
#include "gps/telemetry_text.h"
#include "player/playback_speed.h"

namespace
{

// The camera's clock offset is shown beyond this.
constexpr int64_t kClockOffsetShownUs = 1000000;

// A translated format with one text argument.
std::string Format(const char* msgid, const std::string& arg)
{
    // Only the first "%s" is replaced, by plain text search, so a percent sign in `arg` has no
    // special meaning. A translation without "%s" comes back as it is and `arg` is dropped.
    const std::string format = AfxTranslate(msgid);
    const size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + arg + format.substr(at + 2);
}

} // namespace

int64_t LoadCameraShiftUs(const std::string& camera)
{
    if (camera.empty())
        return 0;
    const int64_t ms = AfxGetConfigInt(kCameraSettingsFile, camera.c_str(), "track_shift_ms", 0);
    // The settings file can hold any number, so a loaded shift is held to the same limit as one
    // set by key.
    return std::max(-kTrackShiftLimitUs, std::min(kTrackShiftLimitUs, ms * 1000));
}

bool SaveCameraShiftUs(const std::string& camera, int64_t shift_us)
{
    if (camera.empty())
        return false;
    return AfxWriteConfigInt(kCameraSettingsFile, camera.c_str(), "track_shift_ms",
                             shift_us / 1000);
}

bool TrackShiftForKey(unsigned vk, bool shift_down, int64_t current_us, int64_t* next_us)
{
    // From 3,599,500,000 a big step forward gives 3,600,500,000, which the clamp below brings back
    // to 3,600,000,000. For other keys `*next_us` is left untouched.
    const int64_t step = shift_down ? kTrackShiftBigStepUs : kTrackShiftStepUs;
    int64_t next;
    if (vk == VK_OEM_4)
        next = current_us - step;
    else if (vk == VK_OEM_6)
        next = current_us + step;
    else if (vk == VK_OEM_5)
        next = 0;
    else
        return false;
    *next_us = std::max(-kTrackShiftLimitUs, std::min(kTrackShiftLimitUs, next));
    return true;
}

std::string TelemetryMessage(const char* msgid, const std::string& arg)
{
    return Format(msgid, arg);
}

std::string TelemetryLineWithSpeed(const std::string& line, double speed)
{
    if (std::fabs(speed - 1) < 1e-9)
        return line;
    char number[32];
    speed_text(speed, number, sizeof number);
    const std::string text = Format("播放速度 %s", number);
    if (line.empty())
        return text;
    // The speed goes in before the first line break, so "A\nB" becomes "A  speed\nB" and the
    // second line keeps its place.
    const size_t end = line.find('\n');
    if (end == std::string::npos)
        return line + "  " + text;
    return line.substr(0, end) + "  " + text + line.substr(end);
}

int64_t SystemZoneOffset(int64_t utc_s)
{
    const time_t t = static_cast<time_t>(utc_s);
    struct tm local;
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

std::string TelemetryLineText(const TelemetrySource* source, int64_t picture_us, int64_t shift_us,
                              int64_t (*zone)(int64_t utc_s), UnitSystem units)
{
    if (!source)
        return "";
    const Telemetry m = track_cursor_sample_at(*source, picture_us, shift_us);
    std::string first;
    // Empty parts add nothing, so the double space stands only between parts.
    auto add = [](std::string& line, const std::string& part) {
        if (part.empty())
            return;
        if (!line.empty())
            line += "  ";
        line += part;
    };
    if (!m.valid) {
        std::string line = AfxTranslate("无GPS信号");
        if (shift_us != 0)
            add(line, Format("轨迹偏移 %s", gps_format_shift(shift_us)));
        return line;
    }
    if (m.has_utc) {
        // Rounded down for times before 1970 too, so the zone is looked up for the second that
        // contains the instant: -1 us gives -1, not 0.
        const int64_t s = m.utc_us >= 0 ? m.utc_us / 1000000 : -((-m.utc_us + 999999) / 1000000);
        add(first, gps_format_clock(m.utc_us, true, zone ? zone(s) : 0));
    } else if (source->has_video_start) {
        // Only the camera's own clock, whose zone nobody states.
        add(first, gps_format_clock(source->video_start_utc_us + picture_us, false, 0));
    }
    if (source->has_clock_offset && std::llabs(source->clock_offset_us) > kClockOffsetShownUs)
        add(first, "GPS " + gps_format_shift(source->clock_offset_us));
    if (shift_us != 0)
        add(first, Format("轨迹偏移 %s", gps_format_shift(shift_us)));
    std::string second;
    {
        char buf[64];
        if (m.has_speed) {
            add(second, gps_format_speed(m.speed_mps, units));
        }
        if (m.has_course) {
            // Rounding before the wrap turns 359.7 into 360 and then 0; the other order would
            // print 360.
            std::snprintf(buf, sizeof buf, "%.0f\xC2\xB0 %s",
                          std::fmod(std::round(m.course_deg), 360.0),
                          gps_compass_point(m.course_deg));
            add(second, buf);
        }
        add(second, gps_format_latitude(m.latitude) + " " + gps_format_longitude(m.longitude));
        if (m.has_altitude) {
            add(second, gps_format_height(m.altitude_m, units));
        }
    }
    // `second` holds at least the position here, so only the first line can be missing.
    if (first.empty())
        return second;
    return first + "\n" + second;
}

std::string TelemetryLineText(const TelemetrySource* source, int64_t picture_us, UnitSystem units)
{
    return TelemetryLineText(source, picture_us, source ? track_cursor_shift(*source) : 0,
                             SystemZoneOffset, units);
}
