#include "event_loop.h"

#include "clocks.h"
#include "display.h"
#include "engine_settings.h"
#include "engine_shutdown.h"
#include "refresh.h"
#include "seek_landing.h"
#include "stream_component.h"
#include "video_decoder.h"

namespace
{

constexpr int64_t BYTES_PER_SECOND_GUESS = 180000;

// Handlers that end the playback set vs->stop_requested and return; the loop runs
// the shutdown after them.

void request_relative_seek(VideoState* vs, double seconds)
{
    if (vs->seek_requested || !vs->input_ready)
        return; // dropped, not queued (or nothing to seek in yet)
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
    if (vs->seek_requested || !vs->input_ready)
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

void handle_key(VideoState* vs, SDLKey key)
{
    if (engine_settings.exitonkeydown) {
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
        if (open_video_surface(vs) == 0)
            vs->refresh_forced = 1;
        break;
    case SDLK_w:
        set_show_mode(vs, SHOW_MODE_VIDEO);
        vs->refresh_forced = 1;
        break;
    case SDLK_e:
        set_show_mode(vs, SHOW_MODE_WAVES);
        vs->refresh_forced = 1;
        break;
    case SDLK_r:
        set_show_mode(vs, SHOW_MODE_SPECTRUM);
        vs->refresh_forced = 1;
        break;
    case SDLK_y:
        vs->plane_mode = 1;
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
        request_relative_seek(vs, 60);
        break;
    case SDLK_DOWN:
        request_relative_seek(vs, -60);
        break;
    case SDLK_RIGHT:
        request_relative_seek(vs, 5);
        break;
    case SDLK_LEFT:
        request_relative_seek(vs, -5);
        break;
    case SDLK_PAGEUP:
        request_relative_seek(vs, 600);
        break;
    case SDLK_PAGEDOWN:
        request_relative_seek(vs, -600);
        break;
    default:
        break;
    }
}

void flip_play_state()
{
    if (!player_window)
        return;
    const int state = player_window->play_state;
    if (state == PLAY_STATE_PLAYING)
        player_window->play_state = PLAY_STATE_PAUSED;
    else if (state == PLAY_STATE_PAUSED)
        player_window->play_state = PLAY_STATE_PLAYING;
}

void handle_resize(VideoState* vs, int width, int height)
{
    if (resize_video_surface(vs, width, height) == 0)
        vs->refresh_forced = 1;
}

// The resize commands (player_commands.h): the size is worked out here, from the
// playback as it stands, and then set as for a resize event.
void handle_resize_request(VideoState* vs, const SDL_UserEvent& request)
{
    const auto a = int(reinterpret_cast<intptr_t>(request.data1));
    const auto b = int(reinterpret_cast<intptr_t>(request.data2));
    if (request.code == RESIZE_TO_ASPECT) {
        if (b != 0)
            handle_resize(vs, vs->display_height * a / b, vs->display_height);
    } else if (request.code == RESIZE_TO_SCALE && vs->video_stream) {
        const AVCodecParameters* par = vs->video_stream->codecpar;
        handle_resize(vs, par->width * a / 100, par->height * a / 100);
    }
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

void handle_event(VideoState* vs, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        handle_key(vs, event.key.keysym.sym);
        return;
    case SDL_MOUSEBUTTONDOWN: {
        flip_play_state();
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_p;
        SDL_PushEvent(&key);
        return;
    }
    case SDL_VIDEORESIZE:
        handle_resize(vs, event.resize.w, event.resize.h);
        return;
    case SDL_VIDEOEXPOSE:
        vs->refresh_forced = 1;
        return;
    case SDL_QUIT:
        vs->stop_requested = 1;
        return;
    default:
        break;
    }
    // Engine events carry their playback; there is only this loop's.
    switch (event.type) {
    case QUIT_EVENT:
        vs->stop_requested = 1;
        break;
    case ALLOC_PICTURE_EVENT:
        allocate_overlay(vs);
        break;
    case REFRESH_EVENT:
        refresh_video(vs);
        vs->refresh_pending = 0;
        break;
    case RESIZE_REQUEST_EVENT:
        handle_resize_request(vs, event.user);
        break;
    case SEEK_POSITION_EVENT:
        seek_to_pending_position(vs);
        break;
    case VIDEO_AREA_EVENT:
        handle_video_area(vs);
        break;
    default:
        break;
    }
}

} // namespace

void run_event_loop(VideoState* vs)
{
    while (!vs->stop_requested) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) {
            SDL_Delay(10); // event queue not running; look again shortly
            continue;
        }
        handle_event(vs, event);
        if (stop_asked)
            vs->stop_requested = 1;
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
