#include "engine.h"

#include "engine_seams.h"
#include "engine_settings.h"
#include "engine_shutdown.h"
#include "event_loop.h"
#include "playback.h"
#include "player_messages.h"
#include "sdl_lifetime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

PlayerWindow* player_window = nullptr;
std::atomic<VideoState*> current_playback{nullptr};
std::atomic<int> engine_stopped{0};
std::atomic<int> pending_seek_ms{0};
std::atomic<int> input_refused{0};
std::atomic<int> stop_asked{0};

// Handle of the last event-loop thread; written and read on the window thread only
// (player_start, player_join_event_loop), which never runs inside that thread.
static SDL_Thread* event_loop_handle = nullptr;
static std::atomic<pthread_t> event_loop_tid{};
static std::atomic<int> event_loop_tid_valid{0};

// SDL keeps a pointer to the text given to SDL_putenv, so it lives here.
static char window_id_env[64];

void signal_handler(int signal_number)
{
    (void)signal_number;
    engine_seams.exit_on_signal(123);
}

static void show_message(const char* text)
{
    if (player_window)
        player_window->ShowMessageBox(text);
}

static int event_loop_entry(void* arg)
{
    event_loop_tid = pthread_self();
    event_loop_tid_valid = 1;
    return event_loop_thread(arg);
}

void player_join_event_loop()
{
    if (!event_loop_handle)
        return;
    if (event_loop_tid_valid && pthread_equal(event_loop_tid.load(), pthread_self()))
        return; // called from inside the loop (a window that restarts at once)
    SDL_WaitThread(event_loop_handle, nullptr);
    event_loop_handle = nullptr;
    event_loop_tid_valid = 0;
}

int player_start(PlayerWindow* window)
{
    player_join_event_loop();
    player_window = window;
    engine_stopped = 0;
    input_refused = 0;
    stop_asked = 0;

    avformat_network_init();

    std::signal(SIGINT, signal_handler);
    std::signal(SIGTERM, signal_handler);

    if (engine_settings.nodisp)
        engine_settings.vn = 1;

    // Draw into the window's video area when it has one; otherwise SDL opens its own
    // window (or runs on the dummy driver), so a stale id must not linger.
    if (window && window->video_window_handle) {
        std::snprintf(window_id_env, sizeof window_id_env, "SDL_WINDOWID=%lu",
                      window->video_window_handle);
        SDL_putenv(window_id_env);
    } else {
        unsetenv("SDL_WINDOWID");
    }

    Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER;
    if (engine_settings.an)
        flags &= ~SDL_INIT_AUDIO;
    // No sound device must not stop the pictures: start without audio then, and the
    // audio stream simply does not open.
    if (sdl_start(flags) && (flags & SDL_INIT_AUDIO)) {
        std::fprintf(stderr, "SDL audio: %s; playing without sound\n", SDL_GetError());
        flags &= ~SDL_INIT_AUDIO;
        sdl_quit();
    }
    if (sdl_start(flags)) {
        show_message(MSG_SDL_INIT_FAILED);
        std::fprintf(stderr, "(%s)\n", SDL_GetError());
        engine_seams.exit_process(1);
        engine_shutdown(nullptr); // only reached when the exit seam returns
        return 0;
    }

    SDL_EventState(SDL_ACTIVEEVENT, SDL_IGNORE);
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    SDL_EventState(SDL_USEREVENT, SDL_IGNORE);

    flush_packet_init();

    // The playback reads its own copy of the path (its `path`); the window's buffer
    // stays the window thread's.
    VideoState* vs = playback_open(window ? window->play_path : "", engine_settings.f);
    if (!vs) {
        show_message(MSG_VIDEOSTATE_FAILED);
        engine_shutdown(nullptr);
        return 0;
    }
    current_playback = vs;
    event_loop_handle = SDL_CreateThread(event_loop_entry, vs);
    if (!event_loop_handle)
        engine_shutdown(vs); // no loop to run it: shut down here, the one time
    return 0;
}

void player_stop()
{
    // The event loop runs the shutdown. When SDL refuses the event the shutdown is
    // already under way; without a playback its stop has been reported (or no
    // playback was ever started): either way the one stopped notice of each
    // playback is or will be posted, and nothing more is to be done.
    VideoState* vs = current_playback;
    if (!vs)
        return;
    stop_asked = 1;
    SDL_Event event{};
    event.type = QUIT_EVENT;
    event.user.data1 = vs;
    push_command_event(&event);
}
