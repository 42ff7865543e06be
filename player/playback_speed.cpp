#include "playback_speed.h"

#include "clocks.h"
#include "engine_record.h"
#include "seek_landing.h"
#include "video_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/time.h>
}

namespace
{

double wall_seconds()
{
    return double(av_gettime_relative()) / 1000000.0;
}

// Steps within this of each other are the same step (the table's values and what
// the menu hands back are exact, a parsed value may not be).
constexpr double kSameStep = 1e-9;

} // namespace

double speed_step(double speed, int direction)
{
    if (direction > 0) {
        for (double step : kSpeedSteps)
            if (step > speed + kSameStep)
                return step;
        return kSpeedSteps[kSpeedStepCount - 1];
    }
    for (size_t i = kSpeedStepCount; i-- > 0;)
        if (kSpeedSteps[i] < speed - kSameStep)
            return kSpeedSteps[i];
    return kSpeedSteps[0];
}

int speed_parse(const char* text, double* speed)
{
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text)))
        return -1;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // strtod also reads "inf", "nan" and hexadecimal forms: only digits and one
    // point are a speed.
    for (const char* c = text; c < end; c++)
        if (!std::isdigit(static_cast<unsigned char>(*c)) && *c != '.')
            return -1;
    if (end == text || *end || !std::isfinite(value) || value < kSpeedMin - kSameStep ||
        value > kSpeedMax + kSameStep)
        return -1;
    *speed = value;
    return 0;
}

int speed_text(double speed, char* out, size_t size)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", speed);
    // Trailing zeros, and a point left alone, go: 2.00 -> 2, 0.50 -> 0.5.
    char* end = number + std::strlen(number);
    while (end > number && end[-1] == '0')
        *--end = '\0';
    if (end > number && end[-1] == '.')
        *--end = '\0';
    return std::snprintf(out, size, "%s\u00d7", number);
}

bool speed_keeps_sound(double speed)
{
    return speed >= kSoundSpeedMin - kSameStep && speed <= kSoundSpeedMax + kSameStep;
}

double playback_speed()
{
    return engine.speed_time.speed.load();
}

double speed_time_now()
{
    SpeedTimeBase& base = engine.speed_time;
    for (;;) {
        const unsigned before = base.sequence.load();
        if (before & 1)
            continue; // being written: a writer holds it for a few instructions
        const double wall = base.wall_base.load();
        const double time = base.time_base.load();
        const double speed = base.speed.load();
        if (base.sequence.load() == before)
            return time + (wall_seconds() - wall) * speed;
    }
}

void speed_time_set(double speed)
{
    speed = std::clamp(speed, kSpeedMin, kSpeedMax);
    SpeedTimeBase& base = engine.speed_time;
    const double now = speed_time_now();
    base.sequence.fetch_add(1);
    base.wall_base = wall_seconds();
    base.time_base = now;
    base.speed = speed;
    base.sequence.fetch_add(1);
}

void playback_speed_apply(VideoState* vs, double speed)
{
    // Before the first picture, or while a seek lands, no clock says where the
    // playback is yet: the picture that comes next anchors the free clock.
    if (vs) {
        const bool settled =
            (vs->shown_count > 0 || vs->video_stream_index < 0) && !seek_landing(vs);
        if (settled)
            free_clock_set(vs, master_clock_now(vs));
        else
            vs->free_clock_anchored = 0;
    }
    speed_time_set(speed);
}

bool free_clock_leads(const VideoState* vs)
{
    const double speed = playback_speed();
    if (speed == 1)
        return false;
    const bool sound_leads = vs->master_clock_kind == SYNC_AUDIO && vs->audio_stream_index >= 0 &&
                             speed_keeps_sound(speed);
    const bool video_leads = vs->master_clock_kind == SYNC_VIDEO && vs->video_stream_index >= 0;
    return !sound_leads && !video_leads;
}

double free_clock_now(const VideoState* vs)
{
    if (vs->paused)
        return vs->free_clock_pts;
    return now_seconds() + vs->free_clock_drift;
}

void free_clock_set(VideoState* vs, double pts)
{
    vs->free_clock_pts = pts;
    vs->free_clock_drift = pts - now_seconds();
    vs->free_clock_anchored = 1;
}

void free_clock_pause_toggle(VideoState* vs)
{
    if (vs->paused)
        vs->free_clock_drift = vs->free_clock_pts - now_seconds();
    else
        vs->free_clock_pts = free_clock_now(vs);
}

double no_sync_threshold()
{
    return 10 * std::max(1.0, playback_speed());
}
