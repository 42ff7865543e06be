// SDL's start and quit, under the engine record's sdl_mutex: the window thread
// starts SDL while the last playback's event loop may still be quitting it.
#pragma once
#include <SDL.h>

// SDL_Init under the lifetime lock. Window thread (player_start).
int sdl_start(Uint32 flags);

// SDL_Quit under the lifetime lock. The thread running engine_shutdown.
void sdl_quit();
