#include "speed_decode.h"

#include "clocks.h"
#include "playback_speed.h"

#include <algorithm>

extern "C" {
#include <libavutil/time.h>
}

namespace
{

double wall_seconds()
{
    return double(av_gettime_relative()) / 1000000.0;
}

// Key frames further apart than this (or going back) are a seek's or a damaged
// file's, not the stream's interval.
constexpr double kLongestKeyInterval = 60;

// Decides the group that starts at the key frame at `time`, `lag` behind the clock
// (counted for its pictures: the packet's lag and how far the decoder's pictures
// trail its packets).
void decide_group(DecodePace* pace, double time, double lag)
{
    const double interval = pace->known ? time - pace->last_key_time : 0;
    const bool interval_known = interval > 0 && interval < kLongestKeyInterval;
    pace->interval = interval_known ? interval : 0;
    if (pace->known && pace->last_whole && interval_known)
        pace->growth = lag - pace->last_key_lag;
    const bool fast = playback_speed() >= kKeyFramesOnlySpeed;
    pace->key_frames_only =
        fast && interval_known && lag > 0 && lag + std::max(0.0, pace->growth) > interval;
    pace->last_whole = !pace->key_frames_only;
    pace->last_key_time = time;
    pace->last_key_lag = lag;
    pace->known = 1;
}

} // namespace

AVDiscard speed_discard(VideoState* vs, const AVPacket* packet, AVDiscard normal)
{
    DecodePace* pace = &vs->video_pace;
    const double speed = playback_speed();
    if (vs->video_landing_serial || packet->pts == AV_NOPTS_VALUE) {
        if (packet->flags & AV_PKT_FLAG_KEY)
            pace->key_frames_only = 0;
        return normal;
    }
    const double time = double(packet->pts) * av_q2d(vs->video_stream->time_base);
    // The pictures of this packet come out later than it goes in: their lag counts.
    const double lag = master_clock_now(vs) - time + pace->pipeline;
    pace->last_sent = time;
    if (packet->flags & AV_PKT_FLAG_KEY) {
        if (speed > 1)
            decide_group(pace, time, lag);
        else
            pace->key_frames_only = 0;
    }
    // Within a group decoded whole, a decoder that has fallen a whole interval
    // behind skips the rest of it: what it skips is referred to by nothing after
    // the next key frame.
    if (!pace->key_frames_only && speed >= kKeyFramesOnlySpeed && pace->interval > 0 &&
        lag > pace->interval) {
        pace->key_frames_only = 1;
        pace->last_whole = 0;
    }
    if (pace->key_frames_only)
        return std::max(normal, AVDISCARD_NONKEY);
    if (speed > 1 && lag > 0)
        return std::max(normal, AVDISCARD_NONREF);
    return normal;
}

bool speed_keeps_late_picture(const VideoState* vs)
{
    const DecodePace& pace = vs->video_pace;
    if (pace.key_frames_only)
        return true;
    return playback_speed() > 1 && wall_seconds() - pace.last_queued_wall > kLatePictureEvery;
}

void speed_picture_queued(VideoState* vs)
{
    vs->video_pace.last_queued_wall = wall_seconds();
}

bool speed_thins_picture(VideoState* vs, double time)
{
    DecodePace* pace = &vs->video_pace;
    const double speed = playback_speed();
    // Decoded whole, the pictures show how far they trail the packets.
    if (!pace->key_frames_only)
        pace->pipeline = std::clamp(pace->last_sent - time, 0.0, kLongestKeyInterval);
    if (speed <= 1 || vs->video_landing_serial || pace->key_frames_only) {
        pace->kept_known = 0;
        return false;
    }
    // The first picture, or one back in time (a seek), is kept.
    if (pace->kept_known && time >= pace->last_kept &&
        time - pace->last_kept < speed / kShownPerSecondMost - 1e-6)
        return true;
    pace->kept_known = 1;
    pace->last_kept = time;
    return false;
}
