// Where a seek lands: every seek request gets a serial number, the flush marker
// that the demux thread queues for it carries that serial and the target time,
// and the decoders throw away what lies before the target. The seek has landed
// once the first picture at or after the target is on screen (without video:
// once the sound reaches the target), or once it can no longer land (the demuxer
// refused it, the input ended with nothing to show, the decoder was closed).
//
// seek_serial and landing_target are written by the requester (event loop, or the
// demux thread for its own loop restart) before it sets seek_requested; landed_serial
// only grows, from whichever thread finishes or gives up a landing. All three are
// atomic words, so every thread may ask seek_landing without a lock.
#pragma once
#include "video_state.h"

// True while the latest seek request has not landed yet. Any thread.
bool seek_landing(const VideoState* vs);

// Numbers a new seek request and records its target (seconds on the stream clock,
// NO_PTS for a byte seek), to which the audio clock moves at once; returns its
// serial. The requester's thread, while
// seek_requested is clear.
int begin_seek_request(VideoState* vs, double target_seconds);

// Wakes the threads that wait while nothing is asked of them (the demux thread on
// full queues, the video decoder while paused), once seek_requested is set, so
// that a seek starts at once rather than at their next poll. Any thread.
void announce_seek(VideoState* vs);

// Marks every request up to `serial` as landed (or given up). Any thread.
void finish_landing(VideoState* vs, int serial);

// Gives up whatever seek is landing (a decoder that would land it goes away). Any thread.
void abandon_landing(VideoState* vs);

// The base of a relative seek: the target of a seek still landing, else the time of
// the picture on screen (with video), else the master clock. Event-loop thread.
double seek_base_seconds(const VideoState* vs);

// The flush marker of one seek, by value, for queue_put_unlocked: engine.flush_packet's
// data (so decoders recognise it) with the target in `pts` (microseconds,
// AV_NOPTS_VALUE for none) and the serial in `pos`.
AVPacket landing_marker(int64_t target_us, int serial);

// Reads a flush marker taken from a queue: the target in seconds (NO_PTS for none)
// and the serial (0 for the marker that starts a queue, which lands nothing).
void read_landing_marker(const AVPacket* marker, double* target_seconds, int* serial);
