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
#include "playback_speed.h"
#include "next_input_state.h"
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
    // ---- Settings: no lock; set only while no playback runs (SharedSetting words excepted).
    EngineSettings settings;

    // ---- Window: no lock; set by player_start before the playback's threads exist.
    PlayerWindow* player_window = nullptr;

    // ---- Life of the engine: atomic words, each written whole and read alone.
    // current_playback is set by player_start and cleared by playback_close; the
    // flags are cleared by player_start before the playback's threads exist and
    // then set once each (stopped by engine_shutdown, input_refused by the demux
    // thread), so no ordering between them is needed.
    std::atomic<VideoState*> current_playback{nullptr};
    std::atomic<int> stopped{0};
    std::atomic<int> input_refused{0};
    // A stop asked for by another thread (player_stop, the demux thread); the event
    // loop looks at it after every wake-up, so no lost wake-up can lose it.
    std::atomic<int> stop_asked{0};

    // ---- Event-loop thread: the handle is the window thread's; the id an atomic pair.
    // The loop thread writes the id, then the valid flag, as it starts; the window
    // thread reads them to refuse a join from inside the loop.
    SDL_Thread* event_loop_handle = nullptr;
    std::atomic<pthread_t> event_loop_tid{};
    std::atomic<int> event_loop_tid_valid{0};
    // SDL keeps a pointer to the text given to SDL_putenv.
    char window_id_env[64] = {};

    // ---- Commands and engine events: under events.mutex; the event loop alone takes them.
    EngineEventQueue events;

    // ---- SDL's start and quit: under sdl_mutex (a new start may meet the last quit).
    std::mutex sdl_mutex;

    // ---- Video surface: under surface_mutex; only the event loop sets it (display.h).
    SDL_Surface* video_surface = nullptr;
    std::mutex surface_mutex;

    // ---- Overlay kind: atomic; written by the event loop, read as a report only.
    // 1 on the X video extension (the server converts and scales), 0 converted in
    // software by SDL, -1 no overlay made yet.
    std::atomic<int> overlay_in_hardware{-1};

    // ---- Status line: event-loop thread only. Wall-clock us of the last line, 0 at start.
    int64_t last_status_time = 0;

    // ---- Sound: atomic words; each is one whole value that needs no ordering with another.
    // The volume is set by the window at any time and read by the audio callback
    // per buffer; the callback time is written by the callback and read by the waves.
    std::atomic<int64_t> audio_callback_time{0}; // wall-clock us of the last callback
    std::atomic<int> volume_percent{100};        // 0..kVolumeMax (volume.h)
    std::atomic<bool> volume_muted{false};

    // ---- Playback speed and the engine's time base that runs at it: its own atomic
    // words under a sequence count (playback_speed.h); kept from one playback to the next.
    SpeedTimeBase speed_time;

    // ---- Flush marker: no lock; set by flush_packet_init before any queue is used, then
    // read-only.
    AVPacket flush_packet = {};

    // ---- Next input of a trip (next_input.h): its own locks and atomics, see there.
    NextInputState next_input;
};

// The one engine record of the process.
extern EngineRecord engine;
