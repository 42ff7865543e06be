/*
 * Feeds the audio output while the tempo filter is in use or the speed is outside the audible
 * band. In the band, filtered frames become device data and move audio_decode_clock by the stream
 * time they cover; outside it, silence is played and decoding merely chases the master clock. Both
 * paths share that clock.
 */
#include "speed_sound.h"

#include "audio_output.h"
#include "audio_tempo.h"
#include "clocks.h"
#include "playback_speed.h"
#include "seek_landing.h"

#include <cstring>

double sound_tempo()
{
    const double speed = playback_speed();
    return speed_keeps_sound(speed) ? speed : 1;
}

int deliver_tempo_frame(VideoState* vs, double* chunk_pts)
{
    AudioTempo* at = vs->audio_tempo;
    if (!vs->audio_frame && !(vs->audio_frame = av_frame_alloc()))
        return -1;
    double start = 0;
    while (audio_tempo_pull(at, vs->audio_frame, &start) > 0) {
        AVFrame* frame = vs->audio_frame;
        vs->audio_decode_clock = start;
        const int size = audio_frame_to_device(vs, frame);
        if (size < 0)
            continue;
        if (vs->audio_landing_serial) {
            // Without a picture to wait for, the sound lands the seek.
            if (!vs->video_stream)
                finish_landing(vs, vs->audio_landing_serial);
            vs->audio_landing_serial = 0;
        }
        *chunk_pts = start;
        // The filter's samples stand for tempo times their length: 1024 samples at 48000 Hz and
        // tempo 2 advance the clock by about 0.043 s.
        vs->audio_decode_clock = start + double(frame->nb_samples) * at->tempo / at->sample_rate;
        return size;
    }
    return -1;
}

void play_muted(VideoState* vs, Uint8* stream, int len, double held_seconds)
{
    std::memset(stream, 0, size_t(len));
    // Index equal to size leaves nothing of the last chunk pending, even when the function returns
    // early below.
    vs->audio_out_index = vs->audio_out_size;
    if (vs->paused)
        return;
    if (!vs->free_clock_anchored) {
        if (vs->video_stream_index >= 0)
            return; // the clock waits for its picture, and so does the sound
        free_clock_set(vs, vs->audio_decode_clock);
    }
    const double target = master_clock_now(vs) + held_seconds;
    double pts = 0;
    while (vs->audio_decode_clock < target && decode_audio_chunk(vs, &pts) >= 0) {
    }
    vs->audio_out_index = vs->audio_out_size;
}
