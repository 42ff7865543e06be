// The refresh timer thread of a playback.
#pragma once
#include "video_state.h"

// Thread entry (argument the VideoState), started by the demux thread once the
// streams are open. Ends when engine_stopped becomes 1. Returns 0.
int refresh_timer_thread(void* playback);
