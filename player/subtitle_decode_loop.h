// The body of the subtitle decoder thread: packets from the subtitle packet queue
// are decoded, their palettes converted, and bitmap subtitles put into the
// subpicture queue; text subtitles are dropped.
//
// subtitle_decoder_thread (subtitle_decoder.cpp) runs it on the playback's subtitle
// queue, decoder, time base, pause flag and subpicture queue; component_open and
// component_close start and abort the subpicture queue around the thread.
#pragma once
#include "packet_queue.h"
#include "subpicture_queue.h"

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
}

// Runs until `packets` is aborted (while waiting for a packet or paused) or
// `subpictures` is aborted (while paused or waiting for room); returns 0. While *paused is set it
// sleeps in 10 ms steps. engine.flush_packet flushes `codec`. Decoding errors are
// ignored. Subtitle decoder thread, which owns `codec` meanwhile; takes the packet
// queue's lock and the subpicture queue's lock, never both at once.
int run_subtitle_decoder(PacketQueue* packets, AVCodecContext* codec, AVRational time_base,
                         const std::atomic<int>* paused, SubpictureQueue* subpictures);
