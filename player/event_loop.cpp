#include "event_loop.h"

#include "clocks.h"
#include "display.h"
#include "engine.h"
#include "engine_settings.h"
#include "refresh.h"
#include "seek_landing.h"
#include "stream_component.h"
#include "video_decoder.h"

namespace {

constexpr int64_t BYTES_PER_SECOND_GUESS = 180000;

// Handles return 1 when they ran engine_shutdown (the playback is gone), else 0.

void request_relative_seek(VideoState* vs, double seconds)
{
    if (vs->seek_requested)
        return;  // dropped, not queued
    if (engine_settings.bytes == 0) {
        // From the picture on screen (or the target of a seek still landing): the
        // master clock lags it after a seek and would step back over it.
        const double position = seek_base_seconds(vs) + seconds;
        vs->seek_target = int64_t(position * 1000000);
        vs->seek_relative = int64_t(seconds * 1000000);
        vs->seek_flags &= ~AVSEEK_FLAG_BYTE;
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
        begin_seek_request(vs, NO_PTS);
    }
    vs->seek_requested = 1;
    announce_seek(vs);
}

void seek_to_pending_position(VideoState* vs)
{
    if (vs->seek_requested)
        return;
    vs->seek_target = int64_t(pending_seek_ms.load()) * 1000;
    vs->seek_relative = 0;
    // With a known duration and time seeking the target is a time from 0; otherwise
    // the milliseconds are taken as a byte position in thousands.
    if (engine_settings.bytes == 0 && vs->demuxer->format->duration > 0) {
        vs->seek_flags &= ~AVSEEK_FLAG_BYTE;
        begin_seek_request(vs, double(vs->seek_target) / 1000000);
    } else {
        vs->seek_flags |= AVSEEK_FLAG_BYTE;
        begin_seek_request(vs, NO_PTS);
    }
    vs->seek_requested = 1;
    announce_seek(vs);
}

void set_show_mode(VideoState* vs, int mode)
{
    vs->show_mode = (mode == 1 || mode == 2) ? mode : 0;
    clear_display_area(vs);
}

void cycle_stream(VideoState* vs, AVMediaType kind)
{
    AVFormatContext* ic = vs->demuxer ? vs->demuxer->format : nullptr;
    if (!ic)
        return;
    const int n = int(ic->nb_streams);
    int start, current;
    switch (kind) {
    case AVMEDIA_TYPE_VIDEO: start = vs->last_video_index; current = vs->video_stream_index; break;
    case AVMEDIA_TYPE_AUDIO: start = vs->last_audio_index; current = vs->audio_stream_index; break;
    default: start = vs->last_subtitle_index; current = vs->subtitle_stream_index; break;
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

int handle_key(VideoState* vs, SDLKey key)
{
    if (engine_settings.exitonkeydown) {
        engine_shutdown(vs);
        return 1;
    }
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_q:
        engine_shutdown(vs);
        return 1;
    case SDLK_SPACE:
    case SDLK_p:
        toggle_pause(vs);
        vs->step_mode = 0;
        break;
    case SDLK_s:
        if (vs->paused)
            toggle_pause(vs);
        vs->step_mode = 1;
        break;
    case SDLK_f:
        engine_settings.fs = !engine_settings.fs;
        if (open_video_surface(vs) < 0)
            return 1;
        vs->refresh_forced = 1;
        break;
    case SDLK_w: set_show_mode(vs, 0); vs->refresh_forced = 1; break;
    case SDLK_e: set_show_mode(vs, 1); vs->refresh_forced = 1; break;
    case SDLK_r: set_show_mode(vs, 2); vs->refresh_forced = 1; break;
    case SDLK_y: vs->plane_mode = 1; break;
    case SDLK_a: cycle_stream(vs, AVMEDIA_TYPE_AUDIO); break;
    case SDLK_v:
        cycle_stream(vs, AVMEDIA_TYPE_VIDEO);
        vs->attached_pictures_wanted = 1;
        break;
    case SDLK_t: cycle_stream(vs, AVMEDIA_TYPE_SUBTITLE); break;
    case SDLK_UP: request_relative_seek(vs, 60); break;
    case SDLK_DOWN: request_relative_seek(vs, -60); break;
    case SDLK_RIGHT: request_relative_seek(vs, 5); break;
    case SDLK_LEFT: request_relative_seek(vs, -5); break;
    case SDLK_PAGEUP: request_relative_seek(vs, 600); break;
    case SDLK_PAGEDOWN: request_relative_seek(vs, -600); break;
    default: break;
    }
    return 0;
}

void flip_play_state()
{
    if (!player_window)
        return;
    int state = player_window->play_state;
    if (state == 1)
        player_window->play_state = 2;
    else if (state == 2)
        player_window->play_state = 1;
}

int handle_resize(VideoState* vs, int width, int height)
{
    if (resize_video_surface(vs, width, height) < 0)
        return 1;
    vs->refresh_forced = 1;
    return 0;
}

// The window laid out or painted its video area anew: the surface takes the
// area's size and the picture on screen is drawn again into it, paused or not.
// Only drawn: a refresh here would also report the clock, which after a seek
// while paused still stands at the old position.
int handle_video_area(VideoState* vs)
{
    if (follow_video_area(vs) < 0)
        return 1;
    redraw_last_picture(vs);
    return 0;
}

int handle_event(VideoState* vs, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        return handle_key(vs, event.key.keysym.sym);
    case SDL_MOUSEBUTTONDOWN: {
        flip_play_state();
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_p;
        SDL_PushEvent(&key);
        return 0;
    }
    case SDL_VIDEORESIZE:
        return handle_resize(vs, event.resize.w, event.resize.h);
    case SDL_VIDEOEXPOSE:
        vs->refresh_forced = 1;
        return 0;
    case SDL_QUIT:
        engine_shutdown(vs);
        return 1;
    default:
        break;
    }
    if (event.type == QUIT_EVENT) {
        engine_shutdown(vs);
        return 1;
    }
    if (event.type == ALLOC_PICTURE_EVENT)
        return allocate_overlay(static_cast<VideoState*>(event.user.data1)) < 0 ? 1 : 0;
    if (event.type == REFRESH_EVENT) {
        if (engine_stopped)
            return 0;
        if (refresh_video(static_cast<VideoState*>(event.user.data1)) < 0)
            return 1;
        vs->refresh_pending = 0;
        return 0;
    }
    if (event.type == SEEK_POSITION_EVENT)
        seek_to_pending_position(vs);
    if (event.type == VIDEO_AREA_EVENT)
        return handle_video_area(vs);
    return 0;
}

}  // namespace

void run_event_loop(VideoState* vs)
{
    if (engine_stopped)
        return;
    for (;;) {
        if (!vs || vs->quit_requested)
            return;
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) {
            SDL_Delay(10);  // event queue not running; look again shortly
            continue;
        }
        if (handle_event(vs, event))
            return;
        if (engine_stopped)
            return;
    }
}

int event_loop_thread(void* playback)
{
    run_event_loop(static_cast<VideoState*>(playback));
    return 0;
}
