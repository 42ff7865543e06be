// Pictures of the sound for files shown without video: the waveform of every
// output channel in its own band (waves), or one new column per call of a
// scrolling spectrogram of up to two channels (spectrum). Both read the ring of
// the most recent output samples and pick the stretch the listener hears now.
//
// Drawing goes through VisualTarget (three calls: map a colour, fill a rectangle,
// update a rectangle), so it works on the SDL video surface and on a plain pixel
// buffer alike.
//
// Its use in the engine (the VideoState holds `AudioVisualState visual;`,
// zero-filled with it; the sample ring and its counters belong to the audio output):
// show_audio_visualisation (display.cpp), on the event-loop thread when an audio
// stream is open and show_mode is not SHOW_MODE_VIDEO, describes the ring in an
// AudioRingView and runs visual_capture while it holds the ring's own lock,
// sample_ring_mutex (not SDL's audio lock: the callback may wait for packets while
// it holds that), then visual_draw on the surface after letting the lock go. The
// closing of the audio stream and playback_close call audio_visual_release.
#pragma once
#include "show_mode.h"

#include <SDL_video.h>

#include <atomic>
#include <cstdint>

struct RDFTContext;

constexpr int VISUAL_WAVES = SHOW_MODE_WAVES;
constexpr int VISUAL_SPECTRUM = SHOW_MODE_SPECTRUM;

// Samples in the audio output's ring of the latest output (1 MiB of 16-bit samples).
constexpr int SAMPLE_RING_SIZE = 524288;

// Drawing state of one playback. Event-loop thread only; zero-filled at the start.
struct AudioVisualState {
    int last_draw_start; // ring index the last drawing started at
    RDFTContext* spectrum_transform;
    int spectrum_bits;                // log2 of the transform length, 0 = none
    float* spectrum_data;             // 4 x F floats: 2 x F per displayed channel
    std::atomic<int> spectrum_column; // x of the next spectrogram column; others may watch it
    // Samples copied out of the ring by visual_capture, interleaved by channel.
    int16_t* samples;
    int sample_capacity; // elements allocated
    int sample_frames;   // frames copied by the last capture
    int sample_channels;
};

// The audio output's ring and counters, read while the audio callback cannot
// write them (the caller holds the ring's lock, sample_ring_mutex). Not owned.
struct AudioRingView {
    const int16_t* ring; // interleaved signed 16-bit samples
    int ring_size;       // samples in the ring (SAMPLE_RING_SIZE in the engine)
    int write_index;     // next sample the callback writes
    int unplayed_bytes;  // of the last decoded buffer, not yet given to the device
    int channels;
    int sample_rate;          // Hz
    int64_t callback_time_us; // time of the last callback, 0 before the first
    int64_t now_us;           // av_gettime() now
};

// What to draw where. mode is VISUAL_WAVES or VISUAL_SPECTRUM.
struct VisualArea {
    int mode;
    int paused;
    int left, top, width, height; // pixels
};

// Where the drawing goes. Colours are whatever map_rgb returns for the target.
// update_rect may be null.
struct VisualTarget {
    void* context;
    uint32_t (*map_rgb)(void* context, uint8_t r, uint8_t g, uint8_t b);
    void (*fill_rect)(void* context, int x, int y, int w, int h, uint32_t colour);
    void (*update_rect)(void* context, int x, int y, int w, int h);
};

// The transform size for an area height: the smallest k >= 1 with 2^k >= 2 x height.
// The spectrum then has F = 2^(k-1) >= height frequency bins. Pure function.
int visual_spectrum_bits(int height);

// The ring index at which drawing starts: the samples being heard now, less the
// stretch drawn, with the waves mode's trigger search that holds the waveform
// still. Ignores `paused`. In 0 .. ring_size - 1; -1 when the view or area is
// unusable (no channels, empty area). Caller holds the ring's lock.
int visual_draw_start(const AudioRingView* ring, const VisualArea* area);

// Fixes the start (reused while paused) and copies the samples to be drawn into
// `state`. Call with the ring's lock held; it takes no other lock and allocates
// only when the needed stretch grows. 0, or -1 when nothing can be drawn (the
// previous copy is then kept unused).
int visual_capture(AudioVisualState* state, const AudioRingView* ring, const VisualArea* area);

// Draws one frame of area->mode from the last capture and updates the area drawn
// (waves: the whole area; spectrum: the new column). The spectrum transform is
// (re)made here when the height changes its size; when it cannot be made no
// column is drawn and the next call tries again. Event-loop thread, no lock.
// 0, or -1 when nothing was drawn.
int visual_draw(AudioVisualState* state, const VisualArea* area, const VisualTarget* target);

// visual_capture followed by visual_draw, for callers that own the ring.
int draw_audio_visualisation(AudioVisualState* state, const AudioRingView* ring,
                             const VisualArea* area, const VisualTarget* target);

// Ends the transform and frees the buffers; the state is zero afterwards except
// for last_draw_start and spectrum_column. Event-loop thread (or the thread
// closing the audio stream while nothing draws).
void audio_visual_release(AudioVisualState* state);

// A target drawing on an SDL surface (SDL_MapRGB, SDL_FillRect; SDL_UpdateRect
// when it is the video surface). Rectangles are clipped to SDL's 16-bit range.
// The surface is not owned. Thread that owns the surface.
VisualTarget visual_target_for_surface(SDL_Surface* surface);

// A plain 0x00RRGGBB pixel buffer, for tests and off-screen use. Not owned.
struct RgbCanvas {
    uint32_t* pixels;
    int width, height;                          // pitch = width
    int updates;                                // update_rect calls
    int update_x, update_y, update_w, update_h; // the last one
};

// A target drawing into `canvas`, clipped to it.
VisualTarget visual_target_for_canvas(RgbCanvas* canvas);
