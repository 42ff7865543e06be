#include "video_decoder.h"

extern "C" {
#include <libavutil/frame.h>
}

int video_decoder_thread(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    AVPacket packet{};
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return 0;
    while (queue_get(&vs->video_queue, &packet, 1) > 0) {
        if (is_flush_packet(&packet)) {
            avcodec_flush_buffers(vs->video_codec);
            continue;
        }
        // An empty packet asks the decoder for the pictures it still holds.
        const bool drain = packet.size == 0;
        int ret = avcodec_send_packet(vs->video_codec, drain ? nullptr : &packet);
        av_packet_unref(&packet);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            continue;  // decoding errors are silent
        while (avcodec_receive_frame(vs->video_codec, frame) >= 0)
            av_frame_unref(frame);
        if (drain) {
            // After draining the decoder must be flushed to accept packets again.
            avcodec_flush_buffers(vs->video_codec);
        }
    }
    avcodec_flush_buffers(vs->video_codec);
    av_frame_free(&frame);
    return 0;
}
