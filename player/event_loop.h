// The event-loop thread of a playback: the one place where playback state changes.
#pragma once
#include "video_state.h"

// Thread entry (argument the VideoState); runs run_event_loop; returns 0.
int event_loop_thread(void* playback);

// Waits on SDL's event queue and handles events until the engine stops or the
// playback's quit_requested is set. Never touches the playback after an event whose
// handling ran engine_shutdown. Event-loop thread.
void run_event_loop(VideoState* vs);
