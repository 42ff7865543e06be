#include "event_loop.h"

#include "engine.h"

// Handles one event; returns 1 when its handling ran engine_shutdown (the playback
// is gone then), else 0.
static int handle_event(VideoState* vs, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_q:
            engine_shutdown(vs);
            return 1;
        default:
            return 0;
        }
    case SDL_QUIT:
        engine_shutdown(vs);
        return 1;
    default:
        if (event.type == QUIT_EVENT) {
            engine_shutdown(vs);
            return 1;
        }
        return 0;
    }
}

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
