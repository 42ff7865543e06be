// The demux thread of a playback: opens and probes the input, opens the stream
// components, reports the duration, then reads packets into the three queues,
// carries out seeks and recognises the end of the input.
#pragma once
#include "video_state.h"

// Queue limits: reading pauses above this many bytes in all queues together, or
// while every queue holds more than this many packets (or is not in use).
constexpr int QUEUE_BYTE_LIMIT = 15 * 1024 * 1024;
constexpr int QUEUE_PACKET_MINIMUM = 5;

// Thread entry (argument the VideoState). Always returns 0. Ends once
// quit_requested is set (playback_close), closing the streams and the input then.
// When the file cannot be played it sets engine.input_refused and asks the event loop to
// stop (engine.stop_asked and a quit event), and waits for the close.
int demux_thread(void* playback);

// Interrupt callback of the demuxer context: the playback's quit_requested. Any
// thread inside the demuxer.
int interrupt_callback(void* playback);

// 1 for real-time inputs (rtp, rtsp, sdp, rtp:/udp: URLs), else 0.
int is_realtime_source(const AVFormatContext* context);

// True when the demux thread should wait before reading more (queue limits; while
// a seek lands, the byte limit alone). Reads the queue counts without their locks.
// Demux thread.
bool queues_full(const VideoState* vs);
