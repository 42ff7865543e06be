#include "player_commands.h"

#include "video_state.h"

static void push_key(SDLKey key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

static void push_resize(int width, int height)
{
    SDL_Event event{};
    event.type = SDL_VIDEORESIZE;
    event.resize.w = width;
    event.resize.h = height;
    SDL_PushEvent(&event);
}

void player_toggle_pause() { push_key(SDLK_p); }
void player_toggle_full_screen() { push_key(SDLK_f); }
void player_step_frame() { push_key(SDLK_s); }

void player_seek_to(int32_t position_ms)
{
    pending_seek_ms = position_ms;
    SDL_Event event{};
    event.type = SEEK_POSITION_EVENT;
    SDL_PushEvent(&event);
}

void player_video_area_changed()
{
    SDL_Event event{};
    event.type = VIDEO_AREA_EVENT;
    SDL_PushEvent(&event);
}

void player_set_show_mode(int mode)
{
    switch (mode) {
    case 0: push_key(SDLK_w); break;
    case 1: push_key(SDLK_e); break;
    case 2: push_key(SDLK_r); break;
    default: break;
    }
}

void player_seek_by(int seconds)
{
    switch (seconds) {
    case 60: push_key(SDLK_UP); break;
    case -60: push_key(SDLK_DOWN); break;
    case 600: push_key(SDLK_PAGEUP); break;
    case -600: push_key(SDLK_PAGEDOWN); break;
    case -5: push_key(SDLK_LEFT); break;
    default: push_key(SDLK_RIGHT); break;
    }
}

void player_resize_to_aspect(int numerator, int denominator)
{
    VideoState* vs = current_playback;
    if (!vs || denominator == 0)
        return;
    push_resize(vs->display_height * numerator / denominator, vs->display_height);
}

void player_scale_video(int percent)
{
    VideoState* vs = current_playback;
    if (!vs || !vs->video_stream)
        return;
    const AVCodecParameters* par = vs->video_stream->codecpar;
    push_resize(par->width * percent / 100, par->height * percent / 100);
}
