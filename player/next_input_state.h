// The engine's pre-opened next input (next_input.h): its part of the engine record.
//
// This is the engine's own addition to one playback's order of steps: while a
// trip's clip plays, the clip the window names as the next one is opened and
// starts decoding, held back from the screen, the sound and the window; at the
// current clip's last picture it takes over in the same event loop.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct VideoState;
struct TrackCursor;

// Where the playback that took over stands with the window, which started only
// the clip before it.
enum class AdoptedState : int {
    none,      // the playback running (if any) is the one the window started
    unclaimed, // a next input took over; the window's player_start has not taken it yet
    claimed,   // the window's player_start took it as the playback it starts
    owed,      // it ended unclaimed: its stop report goes out when it is claimed
    abandoned, // the window went elsewhere: it ends without a report
};

struct NextInputState {
    // ---- Under mutex: the window's choice and the hand-over to the window.
    std::mutex mutex;
    std::string next_path; // the clip the window plays after this one; "" none
    // ---- Event-loop thread only: the choice a playback was opened for (once each).
    std::string opened_path;

    // ---- Under mutex (continued).
    AdoptedState adopted = AdoptedState::none;
    std::string adopted_path;                   // the clip that took over
    std::shared_ptr<TrackCursor> adopted_track; // its track, given to the window at the claim
    int64_t adopted_duration_us = 0;            // its duration, likewise

    // ---- Atomic: the pre-opened playback, held back. Only the event loop sets it;
    // it clears it under SDL's audio lock before closing it, so that the audio
    // callback, which reads it under that lock, never meets a closed one.
    std::atomic<VideoState*> pending{nullptr};

    // ---- Atomic: the playback the sound device serves: the one that opened it,
    // then each clip it was handed on to. Written under SDL's audio lock (the
    // callback, or the event loop holding it), or by open and close of the device.
    std::atomic<VideoState*> sound_owner{nullptr};
};
