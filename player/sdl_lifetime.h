// SDL's start and quit, and the events pushed from outside the engine's threads,
// kept apart: a window command that pushes an event while the event loop quits SDL
// would use the event queue's lock while SDL destroys it.
#pragma once
#include <SDL.h>

// SDL_Init under the lifetime lock. Window thread (player_start).
int sdl_start(Uint32 flags);

// SDL_Quit under the lifetime lock. The thread running engine_shutdown.
void sdl_quit();

// SDL_PushEvent under the lifetime lock, for the window's commands. -1 when SDL
// refuses it (not running, queue full). Any thread but the engine's own, which push
// while SDL surely runs.
int push_command_event(SDL_Event* event);
