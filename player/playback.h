// The record of one playback: made with its locks, queues and demux thread, and
// freed with everything it owns.
#pragma once
#include "video_state.h"

// Creates the playback record for `path` (copied, at most 1023 bytes) and starts its
// demux thread. Null on failure. Window thread (player_start), or the event loop
// for a trip's next clip, `held_back` (next_input.h). The engine owns the result
// until playback_close.
VideoState* playback_open(const char* path, const AVInputFormat* forced_format,
                          bool held_back = false);

// Sets quit_requested, joins the demux thread (which closes the streams and the
// input) and the refresh thread, frees everything the playback owns and the
// record, clears engine.current_playback when it is this one. engine.stopped or
// quit_requested ends the refresh thread. Event-loop thread, from engine_shutdown; or the window
// thread for a playback whose event loop never started.
void playback_close(VideoState* vs);
