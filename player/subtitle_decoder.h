// Consumer of subtitle_queue.
#pragma once
#include "video_state.h"

// Thread entry (argument the VideoState). Subtitles are not rendered: packets are
// taken and released so the queue never holds back the end of the input. Ends when
// subtitle_queue is aborted. Returns 0.
int subtitle_decoder_thread(void* playback);
