#include "sdl_lifetime.h"

#include <mutex>

static std::mutex lifetime_mutex;

int sdl_start(Uint32 flags)
{
    std::lock_guard<std::mutex> lock(lifetime_mutex);
    return SDL_Init(flags);
}

void sdl_quit()
{
    std::lock_guard<std::mutex> lock(lifetime_mutex);
    SDL_Quit();
}

int push_command_event(SDL_Event* event)
{
    std::lock_guard<std::mutex> lock(lifetime_mutex);
    return SDL_PushEvent(event);
}
