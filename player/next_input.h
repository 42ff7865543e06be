// Clip to clip without a gap: the engine's pre-opened next input.
//
// The engine's own addition to the order of steps of one playback. The window
// names the clip that follows the one it started (player_set_next). Some
// seconds before the current clip ends, the event loop opens it as a second
// playback record, held back: its demux thread opens the input and the
// decoders, its decoder fills its picture queue, its sound waits; nothing of
// it reaches the window. When the current clip's sound runs out, the audio
// callback goes on with the next clip's first sample in the same buffer; at
// the current clip's last picture the event loop shows the next clip's first
// picture, closes the old playback, posts its one stop report and carries on
// with the new one. The window's player_start for that clip then takes the
// running playback as its own (the claim) instead of starting one, so every
// clip still has one start and one stop report, and the screen and the
// sound device are never given up between clips.
#pragma once
#include "engine_commands.h"
#include "player_window.h"
#include "video_state.h"

// ---- The window's side -----------------------------------------------------------------

// The clip to play after the current playback (UTF-8 path; null or "" none).
// Window thread, after player_start. Replaces an earlier choice; a playback
// already opened for another path is closed at the next take-over check.
void player_set_next(const char* path);

// True when the engine has gone on from the playback whose stop report the
// window is handling to the next clip it named, which plays on screen now:
// the window then keeps its picture area and calls player_start for that
// clip, which claims it. Window thread.
bool player_next_continues();

// ---- The engine's side -----------------------------------------------------------------

// player_start's first step. When a next input took over and the window
// starts its path: hands the window that clip's track and duration and
// returns true (nothing more to start). When it ended before this claim,
// posts its stop report on this thread and returns true. When the window
// starts another file: asks the one running to stop without a report and
// returns false (player_start then joins the loop and starts afresh).
// Window thread.
bool next_input_claim(PlayerWindow* window);

// player_stop's first step: a playback that took over and is not claimed yet
// ends without a report (the window's stop meant the clip before it, whose
// report is on its way). Any thread.
void next_input_stop_asked();

// After every wake of the event loop: opens the next input once the current
// clip is within NEXT_INPUT_LEAD_S of its end (or its input is read to the
// end); closes a pre-opened one the window no longer wants. Event-loop thread.
constexpr double NEXT_INPUT_LEAD_S = 4.0;
void next_input_tick(VideoState* vs);

// When `vs` stopped at the end of its input and the next input is ready:
// hands the sound on (waiting for the current clip's last sample, at most
// 300 ms), shows the next clip's first picture, closes `vs`, posts its stop
// report and returns the playback that took over, which the loop runs on.
// Otherwise closes any pre-opened input and returns null (the loop then shuts
// down as before). Event-loop thread.
VideoState* next_input_take_over(VideoState* vs);

// The event for a decoder waiting for an overlay: alloc_next_picture while
// the playback is held back (its overlay is made without touching the
// surface the current clip is drawn on), alloc_picture otherwise. Decoder thread.
EngineEventKind overlay_request_kind(VideoState* vs);

// Answers an alloc_next_picture event: makes the overlay the held-back (or,
// once it took over, the current) playback's decoder waits for. Event-loop thread.
void next_input_serve_overlay(VideoState* current);

// True for a held-back playback (its window reports are kept back, its
// failures are silent). Any thread.
bool playback_held_back(const VideoState* vs);

// The demux thread of a held-back playback could not open it: the take-over
// then does not happen and the window's player_start opens the clip itself
// and reports why. Demux thread.
void next_input_open_failed(VideoState* vs);

// The sound format for a held-back playback's audio stream: the device the
// current clip plays on, which it takes over instead of opening it. Returns
// the device's buffer size in bytes and fills `format`; 0 when `vs` is not
// held back (open the device as usual); -1 when it is and there is no
// device to share (its audio stream then stays closed). Demux thread.
int next_input_device_format(const VideoState* vs, AudioFormat* format);

// The sound device: opened for `vs` (its format and size set); whether it
// serves `vs` (only then does closing `vs`'s audio stream close it); closed
// for `vs`; and the playback a callback serves, `user` being the one that
// opened it. The first three on the thread that opens or closes the device,
// the last in the audio callback.
void next_input_sound_opened(VideoState* vs);
bool next_input_sound_serves(const VideoState* vs);
void next_input_sound_closed(const VideoState* vs);
VideoState* next_input_sound_playback(VideoState* user);

// In the audio callback, when `*vs` has no more sound: when its input is over
// and the next input is ready, the device goes on with the next clip, which
// `*vs` becomes; true then. Audio callback (SDL's audio lock held).
bool next_input_hand_over_sound(VideoState** vs);

// engine_shutdown's first step: closes a pre-opened input and forgets the
// window's choice. Event-loop thread (or the window thread, when no loop ran).
void next_input_cancel();

// engine_shutdown's last step: false when the playback ending is one the
// window has not claimed (its report waits for the claim) or has given up
// (no report). Thread of engine_shutdown.
bool next_input_report_due();
