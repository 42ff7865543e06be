#include "speed_decode.h"

#include "clocks.h"
#include "playback_speed.h"

#include <algorithm>

AVDiscard speed_discard(VideoState* vs, const AVPacket* packet, AVDiscard normal)
{
    if (packet->flags & AV_PKT_FLAG_KEY) {
        bool behind = false;
        if (!vs->video_landing_serial && playback_speed() >= kKeyFramesOnlySpeed &&
            packet->pts != AV_NOPTS_VALUE) {
            const double time = double(packet->pts) * av_q2d(vs->video_stream->time_base);
            behind = master_clock_now(vs) > time;
        }
        vs->video_key_frames_only = behind ? 1 : 0;
    }
    if (vs->video_key_frames_only && !vs->video_landing_serial)
        return std::max(normal, AVDISCARD_NONKEY);
    return normal;
}

bool speed_keeps_late_picture(const VideoState* vs)
{
    return vs->video_key_frames_only != 0;
}
