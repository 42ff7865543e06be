#include "engine.h"

#include "demux.h"
#include "lock_pair.h"
#include "display.h"
#include "engine_seams.h"
#include "engine_settings.h"
#include "event_loop.h"
#include "gps_match.h"
#include "player_messages.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

PlayerWindow* player_window = nullptr;
std::atomic<VideoState*> current_playback{nullptr};
std::atomic<int> engine_stopped{0};
std::atomic<int> pending_seek_ms{0};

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

// Steps that run with or without a playback, in their fixed order. There is no lock
// manager to unregister any more: the codec library locks itself.
static void shutdown_steps(VideoState* vs)
{
    engine_stopped = 1;
    if (vs)
        playback_close(vs);
    avformat_network_deinit();
    if (engine_settings.stats) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    forget_video_surface();
    SDL_Quit();
    av_log(nullptr, AV_LOG_QUIET, "%s", "");
    if (player_window)
        player_window->PostPlayerStopped();
}

void engine_shutdown(VideoState* vs) { shutdown_steps(vs); }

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
        return;  // called from inside the loop (a window that restarts at once)
    SDL_WaitThread(event_loop_handle, nullptr);
    event_loop_handle = nullptr;
    event_loop_tid_valid = 0;
}

int player_start(PlayerWindow* window)
{
    player_join_event_loop();
    player_window = window;
    engine_stopped = 0;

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
    if (SDL_Init(flags) && (flags & SDL_INIT_AUDIO)) {
        std::fprintf(stderr, "SDL audio: %s; playing without sound\n", SDL_GetError());
        flags &= ~SDL_INIT_AUDIO;
        SDL_Quit();
    }
    if (SDL_Init(flags)) {
        show_message(MSG_SDL_INIT_FAILED);
        std::fprintf(stderr, "(%s)\n", SDL_GetError());
        engine_seams.exit_process(1);
        shutdown_steps(nullptr);  // only reached when the exit seam returns
        return 0;
    }

    SDL_EventState(SDL_ACTIVEEVENT, SDL_IGNORE);
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    SDL_EventState(SDL_USEREVENT, SDL_IGNORE);

    flush_packet_init();

    VideoState* vs = playback_open(window ? window->play_path : "", engine_settings.f);
    if (!vs) {
        show_message(MSG_VIDEOSTATE_FAILED);
        shutdown_steps(nullptr);
        return 0;
    }
    current_playback = vs;
    event_loop_handle = SDL_CreateThread(event_loop_entry, vs);
    if (!event_loop_handle)
        shutdown_steps(vs);  // no loop to run it: shut down here
    return 0;
}

void player_stop()
{
    VideoState* vs = current_playback;
    if (vs) {
        SDL_Event event{};
        event.type = QUIT_EVENT;
        event.user.data1 = vs;
        if (SDL_PushEvent(&event) == 0)
            return;
        // The queue refused it: the engine is already shutting down, and that
        // shutdown posts the stopped notice.
        return;
    }
    shutdown_steps(nullptr);
}

VideoState* playback_open(const char* path, const AVInputFormat* forced_format)
{
    auto* vs = new (std::nothrow) VideoState{};
    if (!vs)
        return nullptr;
    std::snprintf(vs->path, sizeof vs->path, "%s", path ? path : "");
    vs->forced_format = forced_format;
    vs->display_left = 0;
    vs->display_top = 0;

    int ok = lock_pair_create(&vs->picture_mutex, &vs->picture_cond) == 0;
    ok &= subpicture_queue_init(&vs->subpictures) == 0;
    ok &= queue_init(&vs->video_queue) == 0;
    ok &= queue_init(&vs->audio_queue) == 0;
    ok &= queue_init(&vs->subtitle_queue) == 0;
    vs->demux_wakeup = SDL_CreateCond();
    ok &= vs->demux_wakeup != nullptr;
    vs->master_clock_kind = engine_settings.sync;

    if (ok)
        vs->demux_thread_handle = SDL_CreateThread(demux_thread, vs);
    if (!ok || !vs->demux_thread_handle) {
        playback_close(vs);
        current_playback = nullptr;
        return nullptr;
    }
    return vs;
}

void playback_close(VideoState* vs)
{
    vs->quit_requested = 1;
    if (vs->demux_thread_handle) {
        SDL_WaitThread(vs->demux_thread_handle, nullptr);
        vs->demux_thread_handle = nullptr;
    }
    if (vs->refresh_thread_handle) {
        SDL_WaitThread(vs->refresh_thread_handle, nullptr);
        vs->refresh_thread_handle = nullptr;
    }
    queue_destroy(&vs->video_queue);
    queue_destroy(&vs->audio_queue);
    queue_destroy(&vs->subtitle_queue);
    for (QueuedPicture& slot : vs->picture_queue) {
        if (slot.overlay)
            SDL_FreeYUVOverlay(slot.overlay);
        slot.overlay = nullptr;
    }
    lock_pair_destroy(&vs->picture_mutex, &vs->picture_cond);
    // The subtitle thread ended with the demux thread's closing of the streams.
    subpicture_queue_destroy(&vs->subpictures);
    release_audio_visualisation(vs);
    if (vs->demux_wakeup)
        SDL_DestroyCond(vs->demux_wakeup);
    sws_freeContext(vs->scaler);
    av_free(vs->chroma_scratch);
    gps_index_free(vs->gps_index);
    // Cleared first, so no one takes up the record while it is being freed.
    current_playback = nullptr;
    delete vs;
}
