// The event-loop thread of a playback: the one place where playback state changes,
// and the one place where a running playback ends.
#pragma once
#include "video_state.h"

// Thread entry (argument the VideoState); runs run_event_loop; returns 0.
int event_loop_thread(void* playback);

// Waits on SDL's event queue and handles events until a handler sets
// stop_requested; a trip's next clip that was opened meanwhile then takes over
// (next_input.h) and the loop goes on with it. Otherwise runs engine_shutdown
// once on the last playback and returns; vs is freed then. Event-loop thread.
void run_event_loop(VideoState* vs);
