// Consumer of subtitle_queue.
#pragma once
#include "video_state.h"

// Thread entry (argument the VideoState): decodes bitmap subtitles into
// vs->subpictures (text subtitles are taken and dropped) until subtitle_queue or
// the subpicture queue is aborted. Owns subtitle_codec while it runs. Returns 0.
int subtitle_decoder_thread(void* playback);
