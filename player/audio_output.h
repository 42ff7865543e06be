// Sound: the SDL audio device, its pull callback, decoding and resampling, and the
// drift compensation that makes the sound follow another master clock.
#pragma once
#include "video_state.h"

// Opens the SDL audio device for the wanted layout/channels/rate ("SDL_AUDIO_CHANNELS"
// overrides the channel count; a refused count is retried down a fixed table), with
// the callback of engine_seams and `vs` as user data. Fills *granted; returns the
// device buffer size in bytes, or -1. Demux or event-loop thread (component_open).
int open_audio_device(VideoState* vs, int64_t wanted_layout, int wanted_channels, int wanted_rate,
                      AudioFormat* granted);

// Closes the device when it serves `vs` (not once it went on to a trip's next
// clip, next_input.h); returns once the callback has finished its last run. The
// caller aborts audio_queue first, so a callback waiting for packets returns.
void close_audio_device(VideoState* vs);

// SDL's audio callback (SDL audio thread; `user` is the VideoState that opened
// the device, the sound comes from the one it serves now): fills `len` bytes with
// decoded sound, going on with a trip's next clip where this one's ends, or
// silence when nothing can be decoded, and moves the audio clock.
void audio_output_callback(void* user, Uint8* stream, int len);

// Decodes the next piece of sound into vs->audio_out; its start time (seconds) in
// *chunk_pts. Size in bytes, or below 0 when nothing can be delivered now (paused,
// queue aborted). Waits for packets. SDL audio thread.
int decode_audio_chunk(VideoState* vs, double* chunk_pts);

// Number of output samples wanted for a frame of `sample_count`, lengthened or
// shortened (at most 10 %) when another clock is master. SDL audio thread.
int correct_audio_samples(VideoState* vs, int sample_count);

// Turns one decoded frame into device data at vs->audio_out (resampled, with the
// drift compensation); its size in bytes, or -1 when it cannot be converted.
// SDL audio thread.
int audio_frame_to_device(VideoState* vs, AVFrame* frame);

// Appends interleaved 16-bit samples to sample_ring, under sample_ring_mutex.
// SDL audio thread.
void record_samples(VideoState* vs, const int16_t* samples, int byte_count);
