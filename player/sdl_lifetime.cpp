/*
 * Serialises SDL_Init and SDL_Quit by holding engine.sdl_mutex for the whole of either call.
 */
#include "sdl_lifetime.h"

#include "engine_record.h"

#include <mutex>

int sdl_start(Uint32 flags)
{
    std::lock_guard<std::mutex> lock(engine.sdl_mutex);
    return SDL_Init(flags);
}

void sdl_quit()
{
    std::lock_guard<std::mutex> lock(engine.sdl_mutex);
    SDL_Quit();
}
