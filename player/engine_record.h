// The engine's whole state outside a playback, on one record.
//
// Everything the engine keeps between and around playbacks lives in `engine`: the
// settings, the window it reports to, the current playback and the flags of its
// life, the commands on their way to the event loop, the SDL surface, the sound's
// volume and clock, the status line's time and the flush marker. A playback's own
// state is its VideoState (video_state.h). Each group below says which lock guards
// it, which thread owns it, or that it is atomic and why that suffices.
#pragma once
#include "engine_commands.h"
#include "engine_settings.h"
#include "player_window.h"

#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <pthread.h>

extern "C" {
#include <libavcodec/packet.h>
}

struct VideoState;

struct EngineRecord {
    // Settings: written only while no playback runs; the few the engine changes
    // during one are SharedSetting words (engine_settings.h).
    EngineSettings settings;

    // The window reported to: written by player_start on the window thread before
    // any engine thread of that playback starts, read by them; never during one.
    PlayerWindow* player_window = nullptr;

    // Life of the engine: single atomic words written whole. current_playback is
    // set by player_start and cleared by playback_close (event loop); the flags are
    // cleared by player_start before the playback's threads exist, then set once
    // each (stopped by engine_shutdown, input_refused by the demux thread,
    // stop_asked by player_stop or the demux thread), so no ordering beyond each
    // word's own is needed.
    std::atomic<VideoState*> current_playback{nullptr};
    std::atomic<int> stopped{0};
    std::atomic<int> input_refused{0};
    // A stop asked for by another thread; the event loop takes it up after every
    // wake-up, so that no lost event can lose it.
    std::atomic<int> stop_asked{0};

    // The last event-loop thread: the handle is the window thread's alone
    // (player_start, player_join_event_loop); the id is written by the loop thread
    // as it starts and read by the window thread, an atomic pair set id-first.
    SDL_Thread* event_loop_handle = nullptr;
    std::atomic<pthread_t> event_loop_tid{};
    std::atomic<int> event_loop_tid_valid{0};
    // SDL keeps a pointer to the text given to SDL_putenv. Window thread.
    char window_id_env[64] = {};

    // Commands and engine events on their way to the event loop: under their own
    // lock (engine_commands.h); the event loop is their one consumer.
    EngineEventQueue events;

    // SDL's start and quit: `sdl_mutex` is held around SDL_Init and SDL_Quit (the
    // window thread may start SDL while the last event loop is still quitting it).
    std::mutex sdl_mutex;

    // The SDL video surface: written by the event-loop thread under surface_mutex,
    // read under it by every thread that draws or asks (display.h).
    SDL_Surface* video_surface = nullptr;
    std::mutex surface_mutex;

    // Wall-clock microseconds of the last status line (0 at process start).
    // Event-loop thread only.
    int64_t last_status_time = 0;

    // Sound: atomic words. The volume is set by the window at any time and read by
    // the audio callback per buffer (a change needs no ordering with anything
    // else); the callback time is written by the callback and read by the display's
    // waves, each a whole value.
    std::atomic<int64_t> audio_callback_time{0}; // wall-clock us of the last callback
    std::atomic<int> volume_percent{100};        // 0..kVolumeMax (volume.h)
    std::atomic<bool> volume_muted{false};

    // The flush marker packet (packet_queue.h): set by flush_packet_init before the
    // first queue is used, read-only afterwards.
    AVPacket flush_packet = {};
};

// The one engine record of the process.
extern EngineRecord engine;
