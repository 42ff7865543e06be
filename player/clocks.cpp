/*
 * The audio and video clocks are each kept as a time stamp plus a drift, the stamp minus the
 * engine time it belongs to, so a running read is now_seconds() plus the drift and a paused read
 * is the bare stamp. set_video_clock and toggle_pause rewrite the video pair, and
 * adjust_frame_delay compares it with the master clock to pace pictures. The last two functions
 * step the picture ring forward and back.
 */
#include "clocks.h"

#include "playback_speed.h"

#include <cmath>

extern "C" {
#include <libavutil/error.h>
}

double now_seconds()
{
    return speed_time_now();
}

double audio_clock_now(const VideoState* vs)
{
    if (vs->paused)
        return vs->audio_clock_pts;
    return now_seconds() + vs->audio_clock_drift;
}

double video_clock_now(const VideoState* vs)
{
    if (vs->paused)
        return vs->video_clock_pts;
    return now_seconds() + vs->video_clock_drift;
}

double external_clock_now()
{
    return now_seconds();
}

double master_clock_now(const VideoState* vs)
{
    // The free clock outranks master_clock_kind; after it, a chosen stream that is not open hands
    // over to the other stream's clock.
    if (free_clock_leads(vs))
        return free_clock_now(vs);
    switch (vs->master_clock_kind) {
    // The stream indexes, not the streams: the decoder thread and the audio callback
    // read the clocks while the event loop or the demux thread open and close streams.
    case SYNC_VIDEO:
        return vs->video_stream_index >= 0 ? video_clock_now(vs) : audio_clock_now(vs);
    case SYNC_AUDIO:
        return vs->audio_stream_index >= 0 ? audio_clock_now(vs) : video_clock_now(vs);
    default:
        return external_clock_now();
    }
}

bool master_is_not_video(const VideoState* vs)
{
    return (vs->master_clock_kind == SYNC_AUDIO && vs->audio_stream_index >= 0) ||
           vs->master_clock_kind == SYNC_EXTERNAL || free_clock_leads(vs);
}

void toggle_pause(VideoState* vs)
{
    free_clock_pause_toggle(vs);
    if (vs->paused) {
        const double now = now_seconds();
        // Must run before the stamp changes. Stamp 5 set at time 100 gives drift -95; resuming at
        // 103 moves the timer by 103 - 95 - 5 = 3. The stamp then becomes 8, or with ENOSYS stays
        // 5 and the drift becomes -98.
        vs->display_timer += now + vs->video_clock_drift - vs->video_clock_pts;
        if (vs->read_pause_result != AVERROR(ENOSYS))
            vs->video_clock_pts = now + vs->video_clock_drift;
        vs->video_clock_drift = vs->video_clock_pts - now;
    }
    vs->paused = !vs->paused;
}

double adjust_frame_delay(const VideoState* vs, double delay)
{
    if (!master_is_not_video(vs))
        return delay;
    const double diff = video_clock_now(vs) - master_clock_now(vs);
    const double threshold = delay > 0.01 ? delay : 0.01;
    // With a delay of 0.04, video 0.05 behind gives 0 and 0.05 ahead gives 0.08. A gap at or over
    // the limit, or a NaN one, leaves the delay alone.
    if (std::fabs(diff) < no_sync_threshold()) {
        if (diff <= -threshold)
            return 0;
        if (diff >= threshold)
            return 2 * delay;
    }
    return delay;
}

void set_video_clock(VideoState* vs, double pts, int64_t byte_pos)
{
    vs->video_clock_pos = byte_pos;
    vs->video_clock_pts = pts;
    vs->video_clock_drift = pts - now_seconds();
    vs->last_shown_pts = pts;
    // The first picture after a start or a seek sets where the free clock runs from.
    if (!vs->free_clock_anchored)
        free_clock_set(vs, pts);
}

void advance_picture(VideoState* vs)
{
    vs->picture_read_index = (vs->picture_read_index + 1) % PICTURE_QUEUE_SIZE;
    SDL_mutexP(vs->picture_mutex);
    vs->picture_count--;
    SDL_CondSignal(vs->picture_cond);
    SDL_mutexV(vs->picture_mutex);
}

void restore_previous_picture(VideoState* vs)
{
    QueuedPicture& last = vs->picture_queue[(vs->picture_read_index + 3) % PICTURE_QUEUE_SIZE];
    SDL_mutexP(vs->picture_mutex); // the decoder marks slots and asks for overlays
    // A count of 3 or more leaves the queue as it is.
    if (last.overlay_ready && !last.discard && vs->picture_count < 3) {
        vs->picture_read_index = (vs->picture_read_index + 3) % PICTURE_QUEUE_SIZE;
        vs->picture_count++;
    }
    SDL_CondSignal(vs->picture_cond);
    SDL_mutexV(vs->picture_mutex);
}
