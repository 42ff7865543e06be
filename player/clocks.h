// The three clocks of a playback, the master clock and the pause toggle.
// Clock values are seconds; reads are lock-free and safe from any engine thread.
#pragma once
#include "video_state.h"

// The engine's time in seconds: the wall clock scaled by the playback speed and
// continuous across changes of it (playback_speed.h). Any thread.
double now_seconds();

double audio_clock_now(const VideoState* vs);
double video_clock_now(const VideoState* vs);
double external_clock_now();
double master_clock_now(const VideoState* vs);

// True when the master clock is not the video clock: audio master with an audio
// stream open, the external clock, or the free clock of a speed the sound does not
// lead at (playback_speed.h).
bool master_is_not_video(const VideoState* vs);

// Flips `paused`, moving the frame timer and the video clock over the pause.
// Event-loop thread (or the video thread in step mode).
void toggle_pause(VideoState* vs);

// The wait before the next picture, stretched or shrunk to follow the master clock.
double adjust_frame_delay(const VideoState* vs, double delay);

// Sets the video clock from a shown picture. Caller holds picture_mutex.
void set_video_clock(VideoState* vs, double pts, int64_t byte_pos);

// Drops the picture at the read index from the queue and signals the decoder.
// Event-loop thread; takes picture_mutex.
void advance_picture(VideoState* vs);

// Puts the picture shown last back in the queue so it is drawn again.
// Event-loop thread; takes picture_mutex.
void restore_previous_picture(VideoState* vs);
