#include "playback.h"

#include "channel_compose.h"
#include "demux.h"
#include "display.h"
#include "engine_settings.h"
#include "lock_pair.h"

#include <cstdio>
#include <new>

extern "C" {
#include <libswscale/swscale.h>
}

VideoState* playback_open(const char* path, const AVInputFormat* forced_format, bool held_back)
{
    auto* vs = new (std::nothrow) VideoState{};
    if (!vs)
        return nullptr;
    std::snprintf(vs->path, sizeof vs->path, "%s", path ? path : "");
    vs->forced_format = forced_format;
    vs->display_left = 0;
    vs->display_top = 0;

    int ok = lock_pair_create(&vs->picture_mutex, &vs->picture_cond) == 0;
    ok &= subpicture_queue_init(&vs->subpictures) == 0;
    ok &= queue_init(&vs->video_queue) == 0;
    ok &= queue_init(&vs->audio_queue) == 0;
    ok &= queue_init(&vs->subtitle_queue) == 0;
    vs->demux_wakeup = SDL_CreateCond();
    ok &= vs->demux_wakeup != nullptr;
    vs->master_clock_kind = engine.settings.sync;
    vs->held_back = held_back ? 1 : 0;

    // A held-back next clip of a trip (next_input.h) takes the plan of the
    // clip before it only for its main camera (its mirroring): a clip shown
    // with other cameras does not hand on.
    if (ok) {
        const ChannelPlan plan = channel_plan_get();
        if (!held_back || plan.others.empty())
            vs->channels = channel_set_open(plan);
    }
    if (ok)
        vs->demux_thread_handle = SDL_CreateThread(demux_thread, vs);
    if (!ok || !vs->demux_thread_handle) {
        playback_close(vs);
        return nullptr;
    }
    return vs;
}

void playback_close(VideoState* vs)
{
    vs->quit_requested = 1;
    if (vs->demux_wakeup)
        SDL_CondSignal(vs->demux_wakeup); // a demux thread waiting for the stop
    if (vs->demux_thread_handle) {
        SDL_WaitThread(vs->demux_thread_handle, nullptr);
        vs->demux_thread_handle = nullptr;
    }
    if (vs->refresh_thread_handle) {
        SDL_WaitThread(vs->refresh_thread_handle, nullptr);
        vs->refresh_thread_handle = nullptr;
    }
    channel_set_close(vs->channels);
    vs->channels = nullptr;
    queue_destroy(&vs->video_queue);
    queue_destroy(&vs->audio_queue);
    queue_destroy(&vs->subtitle_queue);
    for (QueuedPicture& slot : vs->picture_queue) {
        if (slot.overlay)
            SDL_FreeYUVOverlay(slot.overlay);
        slot.overlay = nullptr;
    }
    lock_pair_destroy(&vs->picture_mutex, &vs->picture_cond);
    // The subtitle thread ended with the demux thread's closing of the streams.
    subpicture_queue_destroy(&vs->subpictures);
    release_audio_visualisation(vs);
    if (vs->demux_wakeup)
        SDL_DestroyCond(vs->demux_wakeup);
    sws_freeContext(vs->scaler);
    sws_freeContext(vs->display_scaler);
    av_free(vs->chroma_scratch);
    // Cleared first, so that player_stop no longer asks this playback to stop;
    // a trip's next clip that took over from it stays.
    VideoState* self = vs;
    engine.current_playback.compare_exchange_strong(self, nullptr);
    delete vs;
}
