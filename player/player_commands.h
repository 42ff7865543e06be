// Commands the window gives a running playback. Each pushes one SDL event (a
// synthetic key press or an engine user event) and returns; the event-loop thread
// carries it out. Any thread. Without a running engine SDL's queue refuses the
// event and nothing happens.
#pragma once
#include "show_mode.h"

#include <cstdint>

void player_toggle_pause();               // key p
void player_seek_to(int32_t position_ms); // SEEK_POSITION_EVENT, absolute
void player_toggle_full_screen();         // key f
void player_step_frame();                 // key s
// VIDEO_AREA_EVENT: the window has laid out its video area at a new size
// (video_width, video_height) or painted over it; the surface follows the size
// and the picture is drawn again at once, paused or not.
void player_video_area_changed();
void player_set_show_mode(int mode); // a ShowMode: video w, waves e, spectrum r; others nothing
// 60 Up, -60 Down, 600 Page Up, -600 Page Down, -5 Left, anything else Right (+5).
void player_seek_by(int seconds);
// Resizes the display to numerator:denominator at its current height (nothing for
// a denominator of 0).
void player_resize_to_aspect(int numerator, int denominator);
// Resizes the display to `percent` of the coded video size (nothing without video).
void player_scale_video(int percent);
