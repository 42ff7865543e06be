// The SDL audio device and its pull callback.
#pragma once
#include "video_state.h"

// Opens the SDL audio device for the wanted layout/channels/rate (negotiating the
// channel count down a fixed table when the device refuses), with the callback of
// engine_seams and `vs` as user data. Fills *granted; returns the device buffer
// size in bytes, or -1. Demux or event-loop thread (component_open).
int open_audio_device(VideoState* vs, int64_t wanted_layout, int wanted_channels,
                      int wanted_rate, AudioFormat* granted);

// Closes the device; returns once the callback has finished its last run.
void close_audio_device(VideoState* vs);

// SDL's audio callback (SDL audio thread); `user` is the VideoState. Fills `len`
// bytes of `stream`.
void audio_output_callback(void* user, Uint8* stream, int len);
