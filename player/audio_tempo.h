// Sound at another speed with its pitch kept: FFmpeg's atempo filter between the
// audio decoder and the resampler.
//
// An AudioTempo is owned by one thread (the SDL audio callback in a playback, the
// test's thread in tests). Decoded frames go in with their start time on the
// stream clock; frames come out `tempo` times shorter, each with the stream time
// its first sample stands for, so that the audio clock keeps counting stream time.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

struct AVFilterGraph;
struct AVFilterContext;

struct AudioTempo {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    // What the graph was built for; another tempo or format builds it anew.
    double tempo = 0;
    int sample_rate = 0;
    int format = -1;
    AVChannelLayout layout = {};
    // Stream time (seconds) of the first sample pushed since the build, and the
    // output samples taken since: an output sample n stands for start + n * tempo / rate.
    double start = 0;
    int64_t samples_out = 0;
    int64_t samples_in = 0; // the input's time stamps, in samples (the filter wants some)
};

// Pushes one decoded frame starting at `start_seconds` for playing at `tempo`
// (0.5..2); builds or rebuilds the graph when the tempo or the frame's format
// changed (what the old graph held is dropped then). The frame is not taken
// (referenced). 0, or a negative AVERROR.
int audio_tempo_push(AudioTempo* at, const AVFrame* frame, double start_seconds, double tempo);

// Takes the next frame out into `out` (unreferenced first) and its stream time
// into *start_seconds. 1 when a frame was taken, 0 when the filter needs more
// input, negative on error.
int audio_tempo_pull(AudioTempo* at, AVFrame* out, double* start_seconds);

// Drops the graph and what it holds (after a seek, or when the speed leaves the
// band); the next push builds it anew.
void audio_tempo_reset(AudioTempo* at);

// Resets and frees `*at`, and nulls it. Safe on null.
void audio_tempo_free(AudioTempo** at);
