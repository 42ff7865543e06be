// Starting and stopping the engine and its playbacks.
#pragma once
#include "player_window.h"
#include "video_state.h"

// Starts the engine and a playback of window->play_path. Window thread. Always 0;
// failures are reported by message box and end with WM_PLAYER_STOPPED.
// The window object must outlive every later engine call.
int player_start(PlayerWindow* window);

// Asks the engine to end the current playback (reported later by PostPlayerStopped);
// with no playback runs the shut-down steps at once on the caller's thread.
// Window thread (any thread is safe).
void player_stop();

// Creates the playback record for `path` (copied, at most 1023 bytes) and starts its
// demux thread. Null on failure. The engine owns the result until playback_close.
VideoState* playback_open(const char* path, const AVInputFormat* forced_format);

// Sets quit_requested, joins the demux and refresh threads, frees everything the
// playback owns and the record, clears current_playback. Event-loop thread.
void playback_close(VideoState* vs);

// Ends the engine: stop flag, playback_close(vs) when given, network layer, final
// newline, SDL_Quit, then PostPlayerStopped. Event-loop thread (window thread when
// vs is null). Callers must not touch vs afterwards.
void engine_shutdown(VideoState* vs);

// SIGINT/SIGTERM handler: ends the process with status 123 through the seam.
void signal_handler(int signal_number);

// Waits for the event-loop thread of the last playback to end (it has already
// posted its stopped notice or is about to). Window thread; never from the event
// loop itself. Safe when no thread was started.
void player_join_event_loop();
