// Starting and stopping the engine and its playbacks (the window's side).
#pragma once
#include "player_window.h"
#include "video_state.h"

// Starts the engine and a playback of a copy of window->play_path. Window thread.
// Always 0; failures are reported by message box and end with the one
// PostPlayerStopped of this start. The window object must outlive every later
// engine call.
int player_start(PlayerWindow* window);

// Asks the event loop to end the current playback (reported later by its one
// PostPlayerStopped). Without a running playback nothing happens: its stop has
// been or is being reported. Window thread (any thread is safe).
void player_stop();

// SIGINT/SIGTERM handler: ends the process with status 123 through the seam.
void signal_handler(int signal_number);

// Waits for the event-loop thread of the last playback to end (it has already
// posted its stopped notice or is about to). Window thread; never from the event
// loop itself. Safe when no thread was started.
void player_join_event_loop();
