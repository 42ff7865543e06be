// What reaches the event loop from the window and from the engine's own threads:
// typed commands and engine events on one queue with one consumer.
//
// The queue has its own lock and condition; every post wakes the event loop at
// once. The loop also looks at SDL's own event queue (keys and clicks in the video
// area, resize and expose notices) each time it wakes.
#pragma once
#include "show_mode.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct VideoState;

// How a seek command gives its target.
enum class SeekKind : int {
    absolute_ms,      // milliseconds from the start of the input
    relative_seconds, // seconds from the picture on screen
    key_frame_ms,     // milliseconds from the start; shows the key frame at or before it
    previous_picture, // the picture before the one on screen (or before a landing target)
};

enum class CommandKind : int {
    toggle_pause,
    step_frame,
    toggle_full_screen,
    set_show_mode,      // show_mode
    seek,               // seek_kind, seek_amount
    resize_to_aspect,   // a numerator, b denominator, at the display's height
    scale_video,        // a percent of the coded video size
    video_area_changed, // the window laid out or painted its video area anew
    zoom_at,            // a wheel notches (in > 0), at b, c: pixels of the video area
    zoom_pan,           // a drag of a, b pixels of the video area
    zoom_reset,         // the whole picture again
    set_speed,          // a: the playback speed in thousandths (playback_speed.h)
};

struct PlayerCommand {
    CommandKind kind = CommandKind::toggle_pause;
    SeekKind seek_kind = SeekKind::absolute_ms;
    int64_t seek_amount = 0; // milliseconds or seconds, after seek_kind
    ShowMode show_mode = SHOW_MODE_VIDEO;
    int a = 0;
    int b = 0;
    int c = 0;
};

enum class EngineEventKind : int {
    command,            // a window command
    refresh,            // the refresh timer's (or the decoder's) ask for a refresh
    alloc_picture,      // the video decoder waits for an overlay
    alloc_next_picture, // a held-back next input's decoder waits for one (next_input.h)
    quit,               // end the playback
};

struct EngineEvent {
    EngineEventKind kind = EngineEventKind::command;
    PlayerCommand command; // kind command only
};

struct EngineEventQueue {
    std::mutex mutex;
    std::condition_variable cond;
    std::deque<EngineEvent> items; // under mutex
    bool open = false;             // under mutex; posts are refused while closed
    bool woken = false;            // under mutex; a wake-up without an event
};

// Opens the queue empty for a new playback. Window thread (player_start), before
// the playback's threads exist.
void engine_events_open();

// Closes the queue and drops what it holds; later posts are refused. The thread
// running engine_shutdown.
void engine_events_close();

// Appends `event` and wakes the event loop. A seek command replaces a seek command
// at the tail of the queue (consecutive seeks combine into the last one). Any
// thread; -1 when the queue is closed (no playback runs), else 0.
int engine_post(const EngineEvent& event);
int engine_post_command(const PlayerCommand& command);

// Event loop: waits at most `timeout_ms` for an event or a wake-up and takes the
// oldest event into `out`. 1 when one was taken, else 0.
int engine_take_event(EngineEvent* out, int timeout_ms);

// Takes back the oldest queued event of `kind` that the loop has not taken yet;
// true when there was one. Any thread.
bool engine_withdraw(EngineEventKind kind);

// Wakes the event loop without an event (the demux thread has finished a seek, so
// a seek that waited for it can go). Any thread.
void engine_wake_event_loop();
