#include "seek_landing.h"

#include "clocks.h"
#include "playback_speed.h"

bool seek_landing(const VideoState* vs)
{
    return vs->landed_serial < vs->seek_serial;
}

int begin_seek_request(VideoState* vs, double target_seconds)
{
    vs->landing_target = target_seconds;
    if (vs->audio_stream && target_seconds != NO_PTS) {
        // The sound is held at the target from now on (the audio output keeps it
        // there until the picture lands); the clock says so at once, not at the
        // next callback, so that nothing is timed against the old position.
        vs->audio_clock_pts = target_seconds;
        vs->audio_clock_drift = target_seconds - now_seconds();
    }
    // So does the free clock, until the picture that lands the seek anchors it.
    if (target_seconds != NO_PTS)
        free_clock_set(vs, target_seconds);
    vs->free_clock_anchored = 0;
    return vs->seek_serial.fetch_add(1) + 1;
}

void announce_seek(VideoState* vs)
{
    SDL_CondSignal(vs->demux_wakeup);
    SDL_mutexP(vs->picture_mutex);
    SDL_CondSignal(vs->picture_cond);
    SDL_mutexV(vs->picture_mutex);
}

void finish_landing(VideoState* vs, int serial)
{
    int landed = vs->landed_serial.load();
    while (landed < serial && !vs->landed_serial.compare_exchange_weak(landed, serial)) {
    }
}

void abandon_landing(VideoState* vs)
{
    finish_landing(vs, vs->seek_serial.load());
}

double seek_base_seconds(const VideoState* vs)
{
    if (seek_landing(vs) && vs->landing_target != NO_PTS)
        return vs->landing_target;
    if (vs->video_stream && vs->shown_count > 0)
        return vs->shown_pts;
    return master_clock_now(vs);
}

AVPacket landing_marker(int64_t target_us, int serial)
{
    AVPacket marker = engine.flush_packet;
    marker.pts = target_us;
    marker.time_base = AVRational{1, 1000000};
    marker.pos = serial;
    return marker;
}

void read_landing_marker(const AVPacket* marker, double* target_seconds, int* serial)
{
    *serial = marker->pos > 0 ? int(marker->pos) : 0;
    *target_seconds = marker->pts != AV_NOPTS_VALUE ? double(marker->pts) / 1000000.0 : NO_PTS;
}
