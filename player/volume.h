// The playback volume: set by the window at any time, applied by the audio
// callback to the samples it hands to the device, so a change is heard with
// the next buffer and adds no latency. It lasts across playbacks.
//
// Threads: the setters and getters on any thread (atomics); the copy on the
// audio callback's thread.
#pragma once
#include <cstdint>

constexpr int kVolumeMax = 100; // percent: the samples as decoded

// Clamped to 0..kVolumeMax.
void player_set_volume(int percent);
int player_volume();
void player_set_muted(bool muted);
bool player_muted();

// Copies `bytes` bytes of native-endian signed 16-bit samples from src to
// dst at the volume (silence when muted; a plain copy at kVolumeMax).
// Audio callback.
void audio_copy_at_volume(uint8_t* dst, const uint8_t* src, int bytes);
