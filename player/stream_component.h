// Opening and closing one stream of the input: its decoder, its queue and its
// consumer (video thread, audio device or subtitle thread).
#pragma once
#include "video_state.h"

// Opens stream `index` of vs->demuxer: a decoder context owned by the playback,
// the queue started (engine.flush_packet first), the consumer running. 0 on success; -1 for
// a bad index, no decoder, a decoder or audio device that does not open;
// AVERROR_OPTION_NOT_FOUND when the decoder leaves an option unused.
// Demux thread (start-up) or event-loop thread (stream cycling).
int component_open(VideoState* vs, int index);

// Stops the consumer of stream `index`, empties its queue, closes and frees its
// decoder. Nothing for an index outside the input's streams. Same threads.
void component_close(VideoState* vs, int index);
