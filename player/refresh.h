// Pacing pictures against the master clock: the refresh timer thread and the
// refresh run by the event loop.
#pragma once
#include "video_state.h"

// Thread entry (argument the VideoState), started by the demux thread once the
// streams are open. Posts a refresh event every 5 ms (rdftspeed with a visualisation)
// while none is pending. Ends when engine.stopped becomes 1 or the playback is
// being closed (quit_requested). Returns 0.
int refresh_timer_thread(void* playback);

// Posts a refresh event (engine_commands.h) unless one is pending (the timer's step, also taken by
// the video decoder when it has queued the picture a seek lands on). Any engine thread.
void request_refresh(VideoState* vs);

// Shows the next picture when it is due, drops late ones, asks for the stop at the
// end of the input (the last picture shown; without video, the last sound played),
// and at most every 30 ms writes the status line and reports the position to the
// window. Event-loop thread. Returns -1 when the display could not be opened (the
// stop is requested then), else 0.
int refresh_video(VideoState* vs);
