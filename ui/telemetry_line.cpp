#include "telemetry_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "gps/gps_track.h"
#include "platform/config_key_file.h"
#include "platform/translate.h"
#include "platform/wnd.h"
#include "gps/telemetry_text.h"
#include "gps/video_start.h"
#include "media/media_open.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

// The camera's clock offset is shown beyond this.
constexpr int64_t kClockOffsetShownUs = 1000000;

// A translated format with one text argument.
std::string Format(const char* msgid, const std::string& arg)
{
    const std::string format = AfxTranslate(msgid);
    const size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + arg + format.substr(at + 2);
}

std::string MetadataValue(const AVFormatContext* fmt, const char* key)
{
    const AVDictionaryEntry* e =
        fmt && fmt->metadata ? av_dict_get(fmt->metadata, key, nullptr, 0) : nullptr;
    return e && e->value ? e->value : "";
}

std::string CameraName(const AVFormatContext* fmt, const GpsTrack& track)
{
    std::string make = MetadataValue(fmt, "make");
    std::string model = MetadataValue(fmt, "model");
    if (make.empty())
        make = MetadataValue(fmt, "com.apple.quicktime.make");
    if (model.empty())
        model = MetadataValue(fmt, "com.apple.quicktime.model");
    std::string name = make;
    if (!model.empty())
        name += (name.empty() ? "" : " ") + model;
    std::string out;
    for (char c : name) // one line, no key-file syntax
        out += (static_cast<unsigned char>(c) < 0x20 || c == '[' || c == ']' || c == '=') ? '_' : c;
    if (out.empty() && !track.source.empty())
        out = "layout " + track.source;
    return out;
}

} // namespace

int64_t LoadCameraShiftUs(const std::string& camera)
{
    if (camera.empty())
        return 0;
    const int64_t ms = AfxGetConfigInt(kCameraSettingsFile, camera.c_str(), "track_shift_ms", 0);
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

std::shared_ptr<const TelemetrySource> LoadTelemetrySource(const std::string& path)
{
    AVFormatContext* fmt = nullptr;
    if (media_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    GpsTrack track;
    gps_track_collect(path.c_str(), fmt, &track);
    auto source = std::make_shared<TelemetrySource>();
    source->has_video_start = gps_video_start_utc(fmt, path, &source->video_start_utc_us);
    source->camera = CameraName(fmt, track);
    source->camera_shift_us = LoadCameraShiftUs(source->camera);
    avformat_close_input(&fmt);
    if (track.fixes.empty())
        return nullptr;
    gps_telemetry_build(track, static_cast<int64_t>(std::time(nullptr)) * 1000000, &source->track);
    if (source->has_video_start)
        source->has_clock_offset =
            gps_clock_offset(source->track, source->video_start_utc_us, &source->clock_offset_us);
    return source;
}

std::string TelemetryMessage(const char* msgid, const std::string& arg)
{
    return Format(msgid, arg);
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
                              int64_t (*zone)(int64_t utc_s))
{
    if (!source)
        return "";
    const Telemetry m = gps_telemetry_at(source->track, picture_us, shift_us);
    std::string first;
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
            std::snprintf(buf, sizeof buf, "%.0f km/h", m.speed_mps * 3.6);
            add(second, buf);
        }
        if (m.has_course) {
            std::snprintf(buf, sizeof buf, "%.0f\xC2\xB0 %s",
                          std::fmod(std::round(m.course_deg), 360.0),
                          gps_compass_point(m.course_deg));
            add(second, buf);
        }
        add(second, gps_format_latitude(m.latitude) + " " + gps_format_longitude(m.longitude));
        if (m.has_altitude) {
            std::snprintf(buf, sizeof buf, "%.0f m", m.altitude_m);
            add(second, buf);
        }
    }
    if (first.empty())
        return second;
    return first + "\n" + second;
}
