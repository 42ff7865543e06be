// bench/decode: the engine's decode-and-convert throughput on one clip.
//   decode CLIP  -> "wayloom: N frames in S s = F frames/s"
// The clip is read by the engine's own demux thread and decoded by its decoder
// (automatic threads); each picture is put into planar YUV 4:2:0 by the engine's
// own conversion (a plane copy when the decoder gives that format already), as the
// display path does, into a buffer of our own instead of an SDL overlay.
#include "bench_window.h"
#include "engine.h"
#include "engine_seams.h"
#include "engine_settings.h"
#include "picture_convert.h"
#include "video_decoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace
{

std::atomic<long> frames{0};
std::chrono::steady_clock::time_point last_frame;
std::chrono::steady_clock::time_point opened; // input probed, decoding starts

int convert_consumer(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    uint8_t* planes[4] = {};
    int pitches[4] = {};
    int width = 0, height = 0;
    int64_t pts = 0;
    int ret;
    while ((ret = decode_next_picture(vs, frame, &pts, packet)) >= 0) {
        if (ret == 0)
            continue;
        if (frame->width != width || frame->height != height) {
            av_freep(&planes[0]);
            width = frame->width;
            height = frame->height;
            av_image_alloc(planes, pitches, width, height, AV_PIX_FMT_YUV420P, 32);
        }
        if (convert_picture(&scaler, frame, planes, pitches) < 0)
            break;
        av_frame_unref(frame);
        frames++;
        last_frame = std::chrono::steady_clock::now();
    }
    sws_freeContext(scaler);
    av_freep(&planes[0]);
    av_packet_free(&packet);
    av_frame_free(&frame);
    return 0;
}

// Timing starts when the input has been opened and probed, as ffmpeg's
// -benchmark rtime does.
struct TimingWindow : BenchWindow {
    void SetTotalDuration(int64_t) override { opened = std::chrono::steady_clock::now(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode CLIP\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    av_log_set_level(AV_LOG_ERROR);
    engine.settings.an = 1;
    engine.settings.stats = 0;
    engine_seams.video_consumer = convert_consumer;
    TimingWindow window;
    std::snprintf(window.play_path, sizeof window.play_path, "%s", argv[1]);
    player_start(&window);
    {
        window.WaitStopped();
    }
    player_join_event_loop();
    const double seconds = std::chrono::duration<double>(last_frame - opened).count();
    std::printf("wayloom: %ld frames in %.3f s = %.1f frames/s\n", frames.load(), seconds,
                frames / seconds);
    return frames > 0 ? 0 : 1;
}
