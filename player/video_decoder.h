// The video decoder thread: packets of video_queue into decoded pictures.
#pragma once
#include "video_state.h"

// Thread entry (argument the VideoState). Takes packets with waiting; flush_packet
// flushes the decoder. Ends when video_queue is aborted. Returns 0.
int video_decoder_thread(void* playback);
