// One secondary camera of the clip that plays: its file (or another video
// stream of the main file) read and decoded, video only, on a thread of its
// own, a few pictures ahead of the time the display asks for.
//
// The display asks for the picture of a moment on the channel's own timeline
// (seconds from its file's start); the source seeks by itself when that moment
// jumps (a seek of the main playback, the next loop) and never drifts: it holds
// no clock, the main playback's picture times lead it. A channel that cannot
// be opened or decoded, or that ended before the moment asked for, says so in
// a one-line note; its reason goes to standard error once, naming the file.
#pragma once
#include "channel_plan.h"

#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

struct ChannelSource;

// What a channel has for the moment asked for.
enum ChannelState : int {
    CHANNEL_STATE_WAITING = 0, // nothing yet (opening, before its start, still decoding)
    CHANNEL_STATE_PICTURE = 1, // *frame is the picture of that moment
    CHANNEL_STATE_FAILED = 2,  // the file cannot be shown at all (note says why)
    CHANNEL_STATE_ENDED = 3,   // the file ends before that moment (note says so)
};

// Starts reading spec.path on a new thread. Null only on no memory. Any thread;
// the caller owns the source and ends it with channel_source_close.
ChannelSource* channel_source_open(const ChannelSpec& spec);

// Stops the thread, frees the source and every picture. The owner's thread;
// nothing may use the source or a frame it gave afterwards. Null is ignored.
void channel_source_close(ChannelSource* source);

// The picture for `t` seconds on the channel's timeline: the last decoded one
// whose time is at or before t (within a quarter of its frame period). Waits
// at most `wait_ms` for the thread to decode up to t (0: takes what is there).
// *frame (with CHANNEL_STATE_PICTURE; *frame_t its time) belongs to the source and stays valid
// until the next pick or the close; it may be an earlier picture than asked
// for when the wait ran out. *note is set for FAILED and ENDED. One thread
// only (the display's, the event loop).
ChannelState channel_source_pick(ChannelSource* source, double t, int wait_ms,
                                 const AVFrame** frame, double* frame_t, std::string* note);

// The channel's frame period in seconds (1/30 until the stream is known).
// Any thread.
double channel_source_frame_period(const ChannelSource* source);

// Pictures the thread decoded and the display passed over without showing
// (too late, or from before a seek's target). Any thread.
int channel_source_skipped(const ChannelSource* source);

// Pictures passed over by every channel of the process so far (for the
// benchmarks' dropped-picture count). Any thread.
int channel_skipped_total();

// The numbers of the video streams of the file at `path` that show pictures
// (attached cover pictures left out), in file order; empty when it cannot be
// opened. Opens and reads the file's header: blocking I/O, any thread.
std::vector<int> channel_video_streams(const char* path);
