#include "player_commands.h"

#include "sdl_lifetime.h"
#include "video_state.h"

static void push_key(SDLKey key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    push_command_event(&event);
}

// The playback's sizes are the event loop's: it works out the new size itself.
static void push_resize_request(int code, int a, int b)
{
    SDL_Event event{};
    event.type = RESIZE_REQUEST_EVENT;
    event.user.code = code;
    event.user.data1 = reinterpret_cast<void*>(intptr_t(a));
    event.user.data2 = reinterpret_cast<void*>(intptr_t(b));
    push_command_event(&event);
}

void player_toggle_pause()
{
    push_key(SDLK_p);
}
void player_toggle_full_screen()
{
    push_key(SDLK_f);
}
void player_step_frame()
{
    push_key(SDLK_s);
}

void player_seek_to(int32_t position_ms)
{
    pending_seek_ms = position_ms;
    SDL_Event event{};
    event.type = SEEK_POSITION_EVENT;
    push_command_event(&event);
}

void player_video_area_changed()
{
    SDL_Event event{};
    event.type = VIDEO_AREA_EVENT;
    push_command_event(&event);
}

void player_set_show_mode(int mode)
{
    switch (mode) {
    case SHOW_MODE_VIDEO:
        push_key(SDLK_w);
        break;
    case SHOW_MODE_WAVES:
        push_key(SDLK_e);
        break;
    case SHOW_MODE_SPECTRUM:
        push_key(SDLK_r);
        break;
    default:
        break;
    }
}

void player_seek_by(int seconds)
{
    switch (seconds) {
    case 60:
        push_key(SDLK_UP);
        break;
    case -60:
        push_key(SDLK_DOWN);
        break;
    case 600:
        push_key(SDLK_PAGEUP);
        break;
    case -600:
        push_key(SDLK_PAGEDOWN);
        break;
    case -5:
        push_key(SDLK_LEFT);
        break;
    default:
        push_key(SDLK_RIGHT);
        break;
    }
}

void player_resize_to_aspect(int numerator, int denominator)
{
    push_resize_request(RESIZE_TO_ASPECT, numerator, denominator);
}

void player_scale_video(int percent)
{
    push_resize_request(RESIZE_TO_SCALE, percent, 0);
}
