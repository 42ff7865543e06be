// The sound at the playback speed (playback_speed.h): within the band it goes
// through the tempo filter (audio_tempo.h) and keeps its pitch; outside it, it
// is muted and only kept in step with the clock. Used by the audio output.
//
// SDL audio thread only (the callback and what it calls).
#pragma once
#include "video_state.h"

// The tempo the sound plays at: the speed within the band, else 1 (at 1x, or
// muted outside the band, where nothing is played). Any thread.
double sound_tempo();

// Takes the tempo filter's next frame and turns it into device data; the audio
// clock counts the stream time it stands for, and its start goes to *chunk_pts.
// Size, or -1 when the filter has none.
int deliver_tempo_frame(VideoState* vs, double* chunk_pts);

// Outside the band the sound is muted: silence goes into `stream`, and the sound
// the master clock has passed is decoded and dropped, so that it is there, in
// step, once the speed comes back into the band. Decoded as far as the clock
// plus what the device holds at 1x (`held_seconds`), so that the audio clock
// reads the master's then. Until a picture anchors the free clock nothing is
// dropped; without video the sound anchors it.
void play_muted(VideoState* vs, Uint8* stream, int len, double held_seconds);
