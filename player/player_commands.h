// Commands the window gives a running playback. Each posts one typed command to
// the event loop's queue (engine_commands.h) and returns; the event-loop thread
// carries it out. Any thread. Without a running playback the queue is closed and
// nothing happens.
#pragma once
#include "show_mode.h"

#include <cstdint>

void player_toggle_pause();
// Absolute seek, milliseconds from the start of the input. Consecutive seeks not
// yet carried out combine into the last one.
void player_seek_to(int32_t position_ms);
void player_toggle_full_screen();
void player_step_frame(); // the next picture, then pause
// The window has laid out its video area at a new size (video_width,
// video_height) or painted over it; the surface follows the size and the picture
// is drawn again at once, paused or not.
void player_video_area_changed();
void player_set_show_mode(ShowMode mode); // video, waves or spectrum; SHOW_MODE_AUTO nothing
// Relative seek by a step of 60, -60, 600, -600 or -5 seconds; any other value is
// a step of +5 seconds.
void player_seek_by(int seconds);
// Resizes the display to numerator:denominator at its current height (nothing for
// a denominator of 0).
void player_resize_to_aspect(int numerator, int denominator);
// Resizes the display to `percent` of the coded video size (nothing without video).
void player_scale_video(int percent);

// Scrubbing: a seek to the key frame at or before `position_ms`, which shows at
// once (cheap while the seek bar is dragged); an exact player_seek_to follows on
// release. Combines with other seeks as they do.
void player_seek_key_frame_to(int32_t position_ms);
// An exact seek to the picture before the one on screen (before the target of a
// seek still landing), by the video's frame rate; the first picture stays.
// Pausing is the window's (it keeps play_state): it pauses first.
void player_step_back();
// The digital zoom (picture_zoom.h): `notches` wheel notches about the point
// (x, y) of the video area in pixels; a pan by a drag of (dx, dy) pixels; back
// to the whole picture. The picture on screen is drawn again at once, paused or
// not. A new playback starts at 1x.
void player_zoom_at(int notches, int x, int y);
void player_zoom_pan(int dx, int dy);
void player_zoom_reset();
// Plays at `speed` (kSpeedMin..kSpeedMax of playback_speed.h, clamped), from now
// and for the playbacks after this one. Without a running playback it is set at
// once for the next one. Window thread.
void player_set_speed(double speed);
// The speed in force (the last set once the event loop has taken it). Any thread.
double player_speed();
