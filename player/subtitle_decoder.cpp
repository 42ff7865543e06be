#include "subtitle_decoder.h"

int subtitle_decoder_thread(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    AVPacket packet;
    while (queue_get(&vs->subtitle_queue, &packet, 1) > 0) {
        if (!is_flush_packet(&packet))
            av_packet_unref(&packet);
    }
    return 0;
}
