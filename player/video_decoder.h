// The video decoder thread: packets of video_queue into converted pictures in the
// four-slot picture queue.
#pragma once
#include "video_state.h"

extern "C" {
#include <libavutil/frame.h>
}

// Thread entry (argument the VideoState). Ends when video_queue is aborted.
// Returns 0.
int video_decoder_thread(void* playback);

// Next decoded picture into `frame` with its time stamp (stream time base) in *pts.
// 1 a picture is ready; 0 nothing to queue (flush handled, decoding error, no output
// yet, picture dropped as late); -1 video_queue aborted. Decoder thread.
int decode_next_picture(VideoState* vs, AVFrame* frame, int64_t* pts, AVPacket* packet);

// Converts `frame` into the slot at picture_write_index (asking the event loop for
// an overlay when the size changed) and queues it. 0 done or nothing to do, -1
// aborted. Decoder thread; takes picture_mutex.
int enqueue_picture(VideoState* vs, AVFrame* frame, double pts, int64_t byte_pos);

// Makes the overlay the decoder is waiting for (its alloc_picture event), and answers
// the decoder even when it fails. Event-loop thread. 0; -1 when no usable overlay
// could be made, after asking the event loop to stop the playback (stop_requested).
int allocate_overlay(VideoState* vs);
