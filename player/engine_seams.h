// Replaceable steps of the engine that tests must not run for real.
//
// Set before player_start, from the thread that starts playbacks; read by engine
// threads without a lock (they never change during a playback).
#pragma once
#include <SDL.h>

struct VideoState;
struct QueuedPicture;

struct EngineSeams {
    // Ends the process when SDL cannot start (status 1) or a pixel-format converter
    // is missing (status 1). Default std::exit. A test replacement that returns makes
    // the engine carry on with its normal shutdown.
    void (*exit_process)(int status);
    // Ends the process from the SIGINT/SIGTERM handler (status 123). Default _Exit
    // (async-signal-safe).
    void (*exit_on_signal)(int status);
    // Thread entry that consumes video_queue; null (the default) for
    // video_decoder_thread.
    int (*video_consumer)(void* playback);
    // SDL audio callback that consumes audio_queue; null (the default) for
    // audio_output_callback.
    void (*audio_consumer)(void* playback, Uint8* stream, int len);
    // Called by the display for every picture it shows that has an overlay, after
    // the subtitle blend and before the overlay goes to the screen; the picture's
    // overlay may be locked and read meanwhile. Event-loop thread. Default none.
    void (*picture_shown)(VideoState* vs, const QueuedPicture* picture);
};

extern EngineSeams engine_seams;

// Puts the defaults back. Not while a playback runs.
void engine_seams_reset();
