#include "event_loop.h"

#include "clocks.h"
#include "display.h"
#include "engine_settings.h"
#include "engine_shutdown.h"
#include "playback_speed.h"
#include "next_input.h"
#include "refresh.h"
#include "seek_landing.h"
#include "stream_component.h"
#include "video_decoder.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int64_t BYTES_PER_SECOND_GUESS = 180000;

// Handlers that end the playback set vs->stop_requested and return; the loop runs
// the shutdown after them.

void request_relative_seek(VideoState* vs, double seconds)
{
    if (engine.settings.bytes == BYTE_SEEK_OFF) {
        // From the picture on screen (or the target of a seek still landing): the
        // master clock lags it after a seek and would step back over it.
        const double position = seek_base_seconds(vs) + seconds;
        vs->seek_target = int64_t(position * 1000000);
        vs->seek_relative = int64_t(seconds * 1000000);
        vs->seek_flags &= ~AVSEEK_FLAG_BYTE;
        vs->seek_key_frame = 0;
        begin_seek_request(vs, double(vs->seek_target) / 1000000);
    } else {
        int64_t base = -1;
        if (vs->video_stream && vs->video_clock_pos >= 0)
            base = vs->video_clock_pos;
        else if (vs->audio_stream && vs->audio_packet.pos >= 0)
            base = vs->audio_packet.pos;
        else if (vs->demuxer->format->pb)
            base = avio_tell(vs->demuxer->format->pb);
        const int64_t bit_rate = vs->demuxer->format->bit_rate;
        const double increment =
            bit_rate ? seconds * double(bit_rate / 8) : seconds * BYTES_PER_SECOND_GUESS;
        vs->seek_target = int64_t(double(base) + increment);
        vs->seek_relative = int64_t(increment);
        vs->seek_flags |= AVSEEK_FLAG_BYTE;
        vs->seek_key_frame = 0;
        begin_seek_request(vs, NO_PTS);
    }
    vs->seek_requested = 1;
    announce_seek(vs);
}

void request_absolute_seek(VideoState* vs, int64_t position_ms, bool key_frame = false)
{
    vs->seek_target = position_ms * 1000;
    vs->seek_relative = 0;
    vs->seek_key_frame = 0;
    // With a known duration and time seeking the target is a time from 0; otherwise
    // the milliseconds are taken as a byte position in thousands.
    if (engine.settings.bytes == BYTE_SEEK_OFF && vs->demuxer->format->duration > 0) {
        vs->seek_flags &= ~AVSEEK_FLAG_BYTE;
        // A key-frame seek lands where the input does, like a byte seek.
        vs->seek_key_frame = key_frame ? 1 : 0;
        begin_seek_request(vs, key_frame ? NO_PTS : double(vs->seek_target) / 1000000);
    } else {
        vs->seek_flags |= AVSEEK_FLAG_BYTE;
        begin_seek_request(vs, NO_PTS);
    }
    vs->seek_requested = 1;
    announce_seek(vs);
}

// A seek waits while the demux thread carries out the one before (it wakes the
// loop when done); seeks asked for meanwhile combine into the last one. A seek
// before the input is open has nothing to seek in and is dropped.
struct SeekHold {
    bool held = false;
    PlayerCommand command;
};

// The time between two pictures by the stream's frame rate (25 a second when
// the stream gives none).
double frame_interval(const VideoState* vs)
{
    const AVRational rate = av_guess_frame_rate(vs->demuxer->format, vs->video_stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        return av_q2d(av_inv_q(rate));
    return 0.04;
}

// An exact seek to the picture one frame interval before the picture on screen
// (or before a landing target): the decoder lands on the first picture at or
// after that time, which is the one before when the pictures keep the rate.
void request_previous_picture(VideoState* vs)
{
    if (!vs->video_stream || engine.settings.bytes != BYTE_SEEK_OFF)
        return;
    const double base = seek_base_seconds(vs);
    const double target = std::max(0.0, base - frame_interval(vs));
    vs->seek_target = int64_t(std::llround(target * 1000000));
    vs->seek_relative = vs->seek_target - int64_t(std::llround(base * 1000000));
    vs->seek_flags &= ~AVSEEK_FLAG_BYTE;
    vs->seek_key_frame = 0;
    begin_seek_request(vs, double(vs->seek_target) / 1000000);
    vs->seek_requested = 1;
    announce_seek(vs);
}

void carry_out_seek_command(VideoState* vs, const PlayerCommand& command)
{
    switch (command.seek_kind) {
    case SeekKind::relative_seconds:
        request_relative_seek(vs, double(command.seek_amount));
        break;
    case SeekKind::absolute_ms:
        request_absolute_seek(vs, command.seek_amount);
        break;
    case SeekKind::key_frame_ms:
        request_absolute_seek(vs, command.seek_amount, true);
        break;
    case SeekKind::previous_picture:
        request_previous_picture(vs);
        break;
    }
}

void handle_seek(VideoState* vs, SeekHold* hold, const PlayerCommand& command)
{
    if (!vs->input_ready)
        return;
    if (vs->seek_requested) {
        hold->held = true;
        hold->command = command;
        return;
    }
    hold->held = false;
    carry_out_seek_command(vs, command);
}

void release_held_seek(VideoState* vs, SeekHold* hold)
{
    if (hold->held && !vs->seek_requested)
        handle_seek(vs, hold, hold->command);
}

PlayerCommand relative_seek(int seconds)
{
    PlayerCommand command;
    command.kind = CommandKind::seek;
    command.seek_kind = SeekKind::relative_seconds;
    command.seek_amount = seconds;
    return command;
}

void set_show_mode(VideoState* vs, ShowMode mode)
{
    vs->show_mode =
        (mode == SHOW_MODE_WAVES || mode == SHOW_MODE_SPECTRUM) ? mode : SHOW_MODE_VIDEO;
    clear_display_area(vs);
}

void cycle_stream(VideoState* vs, AVMediaType kind)
{
    AVFormatContext* ic = vs->input_ready ? vs->demuxer->format : nullptr;
    if (!ic)
        return;
    const int n = int(ic->nb_streams);
    int start, current;
    switch (kind) {
    case AVMEDIA_TYPE_VIDEO:
        start = vs->last_video_index;
        current = vs->video_stream_index;
        break;
    case AVMEDIA_TYPE_AUDIO:
        start = vs->last_audio_index;
        current = vs->audio_stream_index;
        break;
    default:
        start = vs->last_subtitle_index;
        current = vs->subtitle_stream_index;
        break;
    }
    int candidate = start;
    for (;;) {
        if (++candidate >= n) {
            if (kind == AVMEDIA_TYPE_SUBTITLE) {
                candidate = -1;
                vs->last_subtitle_index = -1;
                break;
            }
            if (start == -1)
                return;
            candidate = 0;
        }
        if (candidate == start)
            return;
        const AVCodecParameters* par = ic->streams[candidate]->codecpar;
        if (par->codec_type == kind) {
            if (kind != AVMEDIA_TYPE_AUDIO ||
                (par->sample_rate != 0 && par->ch_layout.nb_channels != 0))
                break;
        }
    }
    component_close(vs, current);
    component_open(vs, candidate);
}

void toggle_pause_command(VideoState* vs)
{
    toggle_pause(vs);
    vs->step_mode = 0;
}

void step_frame_command(VideoState* vs)
{
    if (vs->paused)
        toggle_pause(vs);
    vs->step_mode = 1;
}

void toggle_full_screen_command(VideoState* vs)
{
    engine.settings.fs = !engine.settings.fs;
    if (open_video_surface(vs) == 0)
        vs->refresh_forced = 1;
}

void show_mode_command(VideoState* vs, ShowMode mode)
{
    set_show_mode(vs, mode);
    vs->refresh_forced = 1;
}

// Keys pressed in the video area itself (SDL's keyboard): the window's own keys
// come as commands instead.
void handle_key(VideoState* vs, SeekHold* hold, SDLKey key)
{
    if (engine.settings.exitonkeydown) {
        vs->stop_requested = 1;
        return;
    }
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_q:
        vs->stop_requested = 1;
        break;
    case SDLK_SPACE:
    case SDLK_p:
        toggle_pause_command(vs);
        break;
    case SDLK_s:
        step_frame_command(vs);
        break;
    case SDLK_f:
        toggle_full_screen_command(vs);
        break;
    case SDLK_w:
        show_mode_command(vs, SHOW_MODE_VIDEO);
        break;
    case SDLK_e:
        show_mode_command(vs, SHOW_MODE_WAVES);
        break;
    case SDLK_r:
        show_mode_command(vs, SHOW_MODE_SPECTRUM);
        break;
    case SDLK_y:
        vs->plane_mode = PLANE_MODE_LUMA;
        break;
    case SDLK_a:
        cycle_stream(vs, AVMEDIA_TYPE_AUDIO);
        break;
    case SDLK_v:
        cycle_stream(vs, AVMEDIA_TYPE_VIDEO);
        vs->attached_pictures_wanted = 1;
        break;
    case SDLK_t:
        cycle_stream(vs, AVMEDIA_TYPE_SUBTITLE);
        break;
    case SDLK_UP:
        handle_seek(vs, hold, relative_seek(60));
        break;
    case SDLK_DOWN:
        handle_seek(vs, hold, relative_seek(-60));
        break;
    case SDLK_RIGHT:
        handle_seek(vs, hold, relative_seek(5));
        break;
    case SDLK_LEFT:
        handle_seek(vs, hold, relative_seek(-5));
        break;
    case SDLK_PAGEUP:
        handle_seek(vs, hold, relative_seek(600));
        break;
    case SDLK_PAGEDOWN:
        handle_seek(vs, hold, relative_seek(-600));
        break;
    default:
        break;
    }
}

void handle_resize(VideoState* vs, int width, int height)
{
    if (resize_video_surface(vs, width, height) == 0)
        vs->refresh_forced = 1;
}

// The resize commands (player_commands.h): the size is worked out here, from the
// playback as it stands, and then set as for a resize event.
void handle_resize_to_aspect(VideoState* vs, int numerator, int denominator)
{
    if (denominator != 0)
        handle_resize(vs, vs->display_height * numerator / denominator, vs->display_height);
}

void handle_scale_video(VideoState* vs, int percent)
{
    if (!vs->video_stream)
        return;
    const AVCodecParameters* par = vs->video_stream->codecpar;
    handle_resize(vs, par->width * percent / 100, par->height * percent / 100);
}

// The window laid out or painted its video area anew: the surface takes the
// area's size and the picture on screen is drawn again into it, paused or not.
// Only drawn: a refresh here would also report the clock, which after a seek
// while paused still stands at the old position.
void handle_video_area(VideoState* vs)
{
    if (follow_video_area(vs) >= 0)
        redraw_last_picture(vs);
}

// The digital zoom's commands: pixels of the video area become fractions of the
// place the picture was last drawn in, and the picture on screen is drawn again.
void handle_zoom(VideoState* vs, const PlayerCommand& command)
{
    const SDL_Rect place = displayed_picture_rect(vs);
    if (command.kind == CommandKind::zoom_reset) {
        picture_zoom_reset(&vs->zoom);
    } else if (place.w == 0 || place.h == 0) {
        return; // no picture drawn yet
    } else if (command.kind == CommandKind::zoom_at) {
        picture_zoom_about(&vs->zoom, command.a, double(command.b - place.x) / place.w,
                           double(command.c - place.y) / place.h);
    } else {
        picture_zoom_pan(&vs->zoom, double(command.a) / place.w, double(command.b) / place.h);
    }
    redraw_last_picture(vs);
}

// SDL's own events: those of the video area (keys, clicks, resize, expose) and
// the quit notice.
void handle_sdl_event(VideoState* vs, SeekHold* hold, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        handle_key(vs, hold, event.key.keysym.sym);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The window keeps play_state and toggles the pause itself; it also
        // makes the zoom's commands of the wheel and of drags.
        if (engine.player_window)
            engine.player_window->VideoMouse(
                event.type == SDL_MOUSEBUTTONDOWN ? VideoMouseKind::press : VideoMouseKind::release,
                event.button.button, event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        if (engine.player_window && (event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)))
            engine.player_window->VideoMouse(VideoMouseKind::drag, SDL_BUTTON_LEFT, event.motion.x,
                                             event.motion.y);
        break;
    case SDL_VIDEORESIZE:
        handle_resize(vs, event.resize.w, event.resize.h);
        break;
    case SDL_VIDEOEXPOSE:
        vs->refresh_forced = 1;
        break;
    case SDL_QUIT:
        vs->stop_requested = 1;
        break;
    default:
        break;
    }
}

void handle_command(VideoState* vs, SeekHold* hold, const PlayerCommand& command)
{
    switch (command.kind) {
    case CommandKind::toggle_pause:
        toggle_pause_command(vs);
        break;
    case CommandKind::step_frame:
        step_frame_command(vs);
        break;
    case CommandKind::toggle_full_screen:
        toggle_full_screen_command(vs);
        break;
    case CommandKind::set_show_mode:
        show_mode_command(vs, command.show_mode);
        break;
    case CommandKind::seek:
        handle_seek(vs, hold, command);
        break;
    case CommandKind::resize_to_aspect:
        handle_resize_to_aspect(vs, command.a, command.b);
        break;
    case CommandKind::scale_video:
        handle_scale_video(vs, command.a);
        break;
    case CommandKind::video_area_changed:
        handle_video_area(vs);
        break;
    case CommandKind::zoom_at:
    case CommandKind::zoom_pan:
    case CommandKind::zoom_reset:
        handle_zoom(vs, command);
        break;
    case CommandKind::set_speed:
        playback_speed_apply(vs, command.a / 1000.0);
        break;
    }
}

void handle_engine_event(VideoState* vs, SeekHold* hold, const EngineEvent& event)
{
    switch (event.kind) {
    case EngineEventKind::command:
        handle_command(vs, hold, event.command);
        break;
    case EngineEventKind::quit:
        vs->stop_requested = 1;
        break;
    case EngineEventKind::alloc_picture:
        allocate_overlay(vs);
        break;
    case EngineEventKind::alloc_next_picture:
        next_input_serve_overlay(vs);
        break;
    case EngineEventKind::refresh:
        refresh_video(vs);
        vs->refresh_pending = 0;
        break;
    }
}

// SDL 1.2 gives no way to wait on its window's events from outside: they are
// looked at each time the loop wakes, and at least this often while nothing
// else wakes it (paused, no refresh asked for). The engine's own events and the
// window's commands wake the loop at once.
constexpr int SDL_EVENTS_LOOK_MS = 10;

} // namespace

void run_event_loop(VideoState* vs)
{
    for (;;) {
        SeekHold hold;
        while (!vs->stop_requested) {
            EngineEvent event;
            if (engine_take_event(&event, SDL_EVENTS_LOOK_MS))
                handle_engine_event(vs, &hold, event);
            SDL_Event sdl_event;
            while (!vs->stop_requested && SDL_PollEvent(&sdl_event))
                handle_sdl_event(vs, &hold, sdl_event);
            if (!vs->stop_requested)
                release_held_seek(vs, &hold);
            if (engine.stop_asked)
                vs->stop_requested = 1;
            if (!vs->stop_requested)
                next_input_tick(vs);
        }
        // A trip's next clip, opened while this one played, goes on from its
        // last picture in this same loop (the engine's own addition).
        VideoState* next = next_input_take_over(vs);
        if (!next)
            break;
        vs = next;
    }
    // The one place a running playback ends: on this thread, after the handler
    // that asked for it, and only once.
    engine_shutdown(vs);
}

int event_loop_thread(void* playback)
{
    run_event_loop(static_cast<VideoState*>(playback));
    return 0;
}
