#include "engine.h"

#include "engine_log.h"
#include "engine_seams.h"
#include "engine_settings.h"
#include "engine_shutdown.h"
#include "event_loop.h"
#include "next_input.h"
#include "playback.h"
#include "player_messages.h"
#include "sdl_lifetime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

void signal_handler(int signal_number)
{
    (void)signal_number;
    engine_seams.exit_on_signal(123);
}

static int event_loop_entry(void* arg)
{
    engine.event_loop_tid = pthread_self();
    engine.event_loop_tid_valid = 1;
    return event_loop_thread(arg);
}

void player_join_event_loop()
{
    if (!engine.event_loop_handle)
        return;
    if (engine.event_loop_tid_valid && pthread_equal(engine.event_loop_tid.load(), pthread_self()))
        return; // called from inside the loop (a window that restarts at once)
    SDL_WaitThread(engine.event_loop_handle, nullptr);
    engine.event_loop_handle = nullptr;
    engine.event_loop_tid_valid = 0;
}

int player_start(PlayerWindow* window)
{
    // A trip's next clip may be on screen already (next_input.h).
    if (next_input_claim(window))
        return 0;
    player_join_event_loop();
    engine.player_window = window;
    engine.stopped = 0;
    engine.input_refused = 0;
    engine.stop_asked = 0;

    avformat_network_init();

    std::signal(SIGINT, signal_handler);
    std::signal(SIGTERM, signal_handler);

    if (engine.settings.nodisp)
        engine.settings.vn = 1;

    // Draw into the window's video area when it has one; otherwise SDL opens its own
    // window (or runs on the dummy driver), so a stale id must not linger.
    if (window && window->video_window_handle) {
        std::snprintf(engine.window_id_env, sizeof engine.window_id_env, "SDL_WINDOWID=%lu",
                      window->video_window_handle);
        SDL_putenv(engine.window_id_env);
    } else {
        unsetenv("SDL_WINDOWID");
    }

    Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER;
    if (engine.settings.an)
        flags &= ~SDL_INIT_AUDIO;
    // No sound device must not stop the pictures: start without audio then, and the
    // audio stream simply does not open.
    if (sdl_start(flags) && (flags & SDL_INIT_AUDIO)) {
        engine_log(EngineLogLevel::Warning, "SDL audio: %s; playing without sound\n",
                   SDL_GetError());
        flags &= ~SDL_INIT_AUDIO;
        sdl_quit();
    }
    if (sdl_start(flags)) {
        engine_message_box(MSG_SDL_INIT_FAILED);
        engine_log(EngineLogLevel::Error, "(%s)\n", SDL_GetError());
        engine_seams.exit_process(1);
        engine_shutdown(nullptr); // only reached when the exit seam returns
        return 0;
    }

    SDL_EventState(SDL_ACTIVEEVENT, SDL_IGNORE);
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    SDL_EventState(SDL_USEREVENT, SDL_IGNORE);

    flush_packet_init();
    engine_events_open();

    // The playback reads its own copy of the path (its `path`); the window's buffer
    // stays the window thread's.
    VideoState* vs = playback_open(window ? window->play_path : "", engine.settings.f);
    if (!vs) {
        engine_message_box(MSG_VIDEOSTATE_FAILED);
        engine_shutdown(nullptr);
        return 0;
    }
    engine.current_playback = vs;
    engine.event_loop_handle = SDL_CreateThread(event_loop_entry, vs);
    if (!engine.event_loop_handle)
        engine_shutdown(vs); // no loop to run it: shut down here, the one time
    return 0;
}

void player_stop()
{
    // The event loop runs the shutdown. When the queue refuses the event the
    // shutdown is already under way; without a playback its stop has been reported (or no
    // playback was ever started): either way the one stopped notice of each
    // playback is or will be posted, and nothing more is to be done.
    next_input_stop_asked();
    if (!engine.current_playback)
        return;
    engine.stop_asked = 1;
    EngineEvent event;
    event.kind = EngineEventKind::quit;
    engine_post(event);
}
