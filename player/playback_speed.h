// Playback speed: the speed itself, the engine's time base that runs at it, and
// the free clock that leads while the sound cannot follow the speed.
//
// The engine times everything (clocks, the frame timer) against now_seconds(),
// which is wall time scaled by the speed: at 2x it runs twice as fast. A change of
// speed re-bases it so that it never jumps; every clock of the form
// "now_seconds() + drift" then changes pace without being touched.
//
// From 0.5x to 2x the sound keeps up (audio_tempo.h) and stays the master clock
// (with SYNC_AUDIO); outside that band, or without sound, the free clock leads: a
// clock that runs at the speed from where it was anchored (the picture shown after
// a start or a seek, the master at a change of speed), whatever the decoder manages.
#pragma once
#include <atomic>
#include <cstddef>

struct VideoState;

// The steps the keys and the menu go through, slowest first.
constexpr double kSpeedSteps[] = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 4, 8, 16};
constexpr size_t kSpeedStepCount = sizeof kSpeedSteps / sizeof kSpeedSteps[0];
constexpr double kSpeedMin = 0.25;
constexpr double kSpeedMax = 16;

// The band in which the sound plays at the speed with its pitch kept.
constexpr double kSoundSpeedMin = 0.5;
constexpr double kSoundSpeedMax = 2;

// From 8x on the decoder may skip to key frames when it cannot keep up.
constexpr double kKeyFramesOnlySpeed = 8;

// The time base of now_seconds(): wall seconds scaled by the speed, re-based at
// each change. Its words are atomic and read under a sequence count, so any thread
// reads a consistent triple without a lock; one writer (speed_time_set's callers
// are serialised by the window's commands and the event loop).
struct SpeedTimeBase {
    std::atomic<unsigned> sequence{0}; // odd while being written
    std::atomic<double> wall_base{0};  // wall seconds at the last change
    std::atomic<double> time_base{0};  // scaled seconds at the last change
    std::atomic<double> speed{1};
};

// The next step above (+1) or below (-1) `speed` in kSpeedSteps, held at the
// ends; a speed between steps goes to the neighbouring step. Pure.
double speed_step(double speed, int direction);

// Reads a --speed value: a plain decimal number ("2", "0.25", "1.5x" is refused)
// within kSpeedMin..kSpeedMax. 0 with *speed set, -1 for anything else. Pure.
int speed_parse(const char* text, double* speed);

// The speed as the telemetry line shows it: "2×", "0.25×", "1.5×". Pure.
// Returns the length written (at most size - 1), like snprintf.
int speed_text(double speed, char* out, size_t size);

// True when the sound plays at `speed` (with its pitch kept). Pure.
bool speed_keeps_sound(double speed);

// The current speed. Any thread, lock-free.
double playback_speed();

// Scaled seconds now (the engine's now_seconds()). Any thread, lock-free.
double speed_time_now();

// Sets the speed (clamped to kSpeedMin..kSpeedMax) and re-bases the scaled time
// at the wall clock's now. One writer at a time: the event loop while a playback
// runs (playback_speed_apply), else the window thread (before player_start, in
// tests). Does not touch a playback's clocks; see playback_speed_apply.
void speed_time_set(double speed);

// Changes the speed of the running playback `vs`: anchors the free clock at the
// current master clock first, so that the position carries on from where it is
// whichever clock leads afterwards (before the first picture and while a seek
// lands, the next picture anchors it instead), then sets the speed.
// Event-loop thread.
void playback_speed_apply(VideoState* vs, double speed);

// True while the free clock is the master clock of `vs`: the speed is not 1x and
// the sound does not lead at it (no sound open, the sound muted at this speed,
// or another clock chosen as master). Any thread.
bool free_clock_leads(const VideoState* vs);

// The free clock's value (seconds on the stream clock): held while paused. Any thread.
double free_clock_now(const VideoState* vs);

// Sets the free clock to `pts` now and marks it anchored. Any engine thread (the
// writers are serialised: the event loop, or the audio callback of a playback
// without video).
void free_clock_set(VideoState* vs, double pts);

// Holds the free clock on pause and lets it run on from there on resume; called by
// toggle_pause before `paused` flips. Event-loop thread.
void free_clock_pause_toggle(VideoState* vs);

// The distance (seconds on the stream clock) beyond which clocks are taken to be
// apart rather than out of step: 10 s at 1x and below, stretched with the speed so
// that at 16x a lag of the same wall time is still caught up. Any thread.
double no_sync_threshold();
