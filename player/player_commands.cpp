/*
 * Turns the window's calls into PlayerCommand records and queues them with engine_post_command.
 * Plain commands go through post and seeks through post_seek, while the show mode and the speed
 * fill a record of their own. Only player_set_speed looks at the result of posting, since a speed
 * must also hold when no playback takes it; the other calls let a refused command go.
 */
#include "player_commands.h"

#include "engine_commands.h"
#include "playback_speed.h"

#include <algorithm>
#include <cmath>

namespace
{
// The meaning of a, b and c depends on the kind; those a command does not pass stay 0.
void post(CommandKind kind, int a = 0, int b = 0, int c = 0)
{
    PlayerCommand command;
    command.kind = kind;
    command.a = a;
    command.b = b;
    command.c = c;
    engine_post_command(command);
}

// The kind sets the unit of the amount: milliseconds for absolute_ms and key_frame_ms, seconds for
// relative_seconds.
void post_seek(SeekKind kind, int64_t amount)
{
    PlayerCommand command;
    command.kind = CommandKind::seek;
    command.seek_kind = kind;
    command.seek_amount = amount;
    engine_post_command(command);
}
} // namespace

void player_toggle_pause()
{
    post(CommandKind::toggle_pause);
}
void player_toggle_full_screen()
{
    post(CommandKind::toggle_full_screen);
}
void player_step_frame()
{
    post(CommandKind::step_frame);
}
void player_video_area_changed()
{
    post(CommandKind::video_area_changed);
}

void player_seek_to(int32_t position_ms)
{
    post_seek(SeekKind::absolute_ms, position_ms);
}

void player_seek_by(int seconds)
{
    switch (seconds) {
    case 60:
    case -60:
    case 600:
    case -600:
    // Listed because the default would turn it into a step forward.
    case -5:
        post_seek(SeekKind::relative_seconds, seconds);
        break;
    default:
        post_seek(SeekKind::relative_seconds, 5);
        break;
    }
}

void player_set_show_mode(ShowMode mode)
{
    if (mode != SHOW_MODE_VIDEO && mode != SHOW_MODE_WAVES && mode != SHOW_MODE_SPECTRUM)
        return;
    PlayerCommand command;
    command.kind = CommandKind::set_show_mode;
    command.show_mode = mode;
    engine_post_command(command);
}

void player_resize_to_aspect(int numerator, int denominator)
{
    post(CommandKind::resize_to_aspect, numerator, denominator);
}

void player_scale_video(int percent)
{
    post(CommandKind::scale_video, percent);
}

void player_seek_key_frame_to(int32_t position_ms)
{
    post_seek(SeekKind::key_frame_ms, position_ms);
}

void player_step_back()
{
    post_seek(SeekKind::previous_picture, 0);
}

void player_zoom_at(int notches, int x, int y)
{
    post(CommandKind::zoom_at, notches, x, y);
}

void player_zoom_pan(int dx, int dy)
{
    post(CommandKind::zoom_pan, dx, dy);
}

void player_zoom_reset()
{
    post(CommandKind::zoom_reset);
}

void player_set_speed(double speed)
{
    PlayerCommand command;
    command.kind = CommandKind::set_speed;
    // Carried as whole thousandths because the field is an int: 0.25 becomes 250, and 20 is
    // clamped to 16 first and becomes 16000.
    command.a = int(std::lround(std::clamp(speed, kSpeedMin, kSpeedMax) * 1000));
    // The running playback's event loop anchors its clocks first; with none, the
    // next playback starts at this speed.
    if (engine_post_command(command) < 0)
        speed_time_set(command.a / 1000.0);
}

double player_speed()
{
    return playback_speed();
}
