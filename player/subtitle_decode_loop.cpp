#include "subtitle_decode_loop.h"

#include "subtitle_convert.h"

#include <SDL_timer.h>

namespace
{

bool packets_aborted(PacketQueue* packets)
{
    queue_lock(packets);
    const bool aborted = packets->aborted != 0;
    queue_unlock(packets);
    return aborted;
}

// Either queue aborted ends the pause: closing the stream aborts both, and a
// closer that aborted only one must not leave this thread asleep.
bool closing(PacketQueue* packets, SubpictureQueue* subpictures)
{
    return subpicture_queue_aborted(subpictures) || packets_aborted(packets);
}

} // namespace

int run_subtitle_decoder(PacketQueue* packets, AVCodecContext* codec, AVRational time_base,
                         const std::atomic<int>* paused, SubpictureQueue* subpictures)
{
    for (;;) {
        while (paused && *paused && !closing(packets, subpictures))
            SDL_Delay(10);
        AVPacket packet;
        if (queue_get(packets, &packet, 1) <= 0)
            return 0;
        if (is_flush_packet(&packet)) {
            avcodec_flush_buffers(codec);
            continue;
        }
        QueuedSubtitle* slot = subpicture_wait_for_slot(subpictures);
        if (!slot) {
            av_packet_unref(&packet);
            return 0;
        }
        if (decode_subtitle_packet(codec, &packet, time_base, slot) > 0)
            subpicture_commit(subpictures);
        av_packet_unref(&packet);
    }
}
