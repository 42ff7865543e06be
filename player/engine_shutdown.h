// The end of the engine, run once per playback by its event loop after the
// handler that asked for the stop, or by player_start when no playback could
// start.
#pragma once
#include "video_state.h"

// In order: engine.stopped, playback_close(vs) when given, the network layer, the
// status line's final newline, SDL_Quit, the logger's repeated-message state, and
// last the window's PostPlayerStopped (with engine.input_refused). Event-loop thread, as
// the last thing it does; the window thread when vs is null (player_start's
// failures) or the loop could not be started. Nothing else frees the playback.
void engine_shutdown(VideoState* vs);
