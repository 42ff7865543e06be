#include "audio_output.h"

#include "engine_seams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

static int64_t default_layout(int channels)
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    int64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? int64_t(layout.u.mask) : 0;
    av_channel_layout_uninit(&layout);
    return mask & 0xffffffff;
}

static int layout_channels(int64_t mask)
{
    return __builtin_popcountll(uint64_t(mask));
}

int open_audio_device(VideoState* vs, int64_t wanted_layout, int wanted_channels,
                      int wanted_rate, AudioFormat* granted)
{
    static const int next_channels[] = {0, 0, 1, 6, 2, 6, 4, 6};
    if (const char* env = std::getenv("SDL_AUDIO_CHANNELS")) {
        wanted_channels = std::atoi(env);
        wanted_layout = default_layout(wanted_channels);
    }
    if (!wanted_layout || layout_channels(wanted_layout) != wanted_channels) {
        wanted_layout = default_layout(wanted_channels);
        wanted_layout &= ~int64_t(AV_CH_STEREO_LEFT | AV_CH_STEREO_RIGHT);
    }
    SDL_AudioSpec wanted{};
    SDL_AudioSpec spec{};
    wanted.freq = wanted_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(layout_channels(wanted_layout));
    wanted.silence = 0;
    wanted.samples = 1024;
    wanted.callback = engine_seams.audio_consumer;
    wanted.userdata = vs;
    if (wanted_rate <= 0 || wanted.channels == 0) {
        std::fprintf(stderr, "Invalid sample rate or channel count!\n");
        return -1;
    }
    while (SDL_OpenAudio(&wanted, &spec) < 0) {
        std::fprintf(stderr, "SDL_OpenAudio (%d channels): %s\n", wanted.channels,
                     SDL_GetError());
        wanted.channels = Uint8(next_channels[wanted.channels < 7 ? wanted.channels : 7]);
        if (!wanted.channels) {
            std::fprintf(stderr, "No more channel combinations to try, audio open failed\n");
            return -1;
        }
        wanted_layout = default_layout(wanted.channels);
    }
    if (spec.format != AUDIO_S16SYS) {
        std::fprintf(stderr, "SDL advised audio format %d is not supported!\n", spec.format);
        SDL_CloseAudio();
        return -1;
    }
    if (spec.channels != wanted.channels) {
        wanted_layout = default_layout(spec.channels);
        if (!wanted_layout) {
            std::fprintf(stderr, "SDL advised channel count %d is not supported!\n",
                         spec.channels);
            SDL_CloseAudio();
            return -1;
        }
    }
    granted->sample_rate = spec.freq;
    granted->channels = spec.channels;
    granted->channel_layout = wanted_layout;
    granted->sample_format = AV_SAMPLE_FMT_S16;
    return int(spec.size);
}

void close_audio_device(VideoState* vs)
{
    (void)vs;
    SDL_CloseAudio();
}

// Until sound is decoded, the callback keeps the audio queue moving (so that the
// demux thread's limits and end detection see a live consumer) and plays silence.
void audio_output_callback(void* user, Uint8* stream, int len)
{
    auto* vs = static_cast<VideoState*>(user);
    std::memset(stream, 0, size_t(len));
    if (engine_stopped)
        return;
    AVPacket packet;
    while (queue_get(&vs->audio_queue, &packet, 0) > 0) {
        if (!is_flush_packet(&packet))
            av_packet_unref(&packet);
    }
    SDL_CondSignal(vs->demux_wakeup);
}
