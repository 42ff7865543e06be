#include "engine_shutdown.h"

#include "display.h"
#include "engine_settings.h"
#include "next_input.h"
#include "playback.h"
#include "sdl_lifetime.h"

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

void engine_shutdown(VideoState* vs)
{
    // First: the refresh thread and the audio callback stop on it, and
    // playback_close waits for the refresh thread.
    engine.stopped = 1;
    next_input_cancel(); // a trip's next clip opened meanwhile
    if (vs)
        playback_close(vs);
    // After the close: its threads may still post (and wait) until they end.
    engine_events_close();
    // The codec library does its own locking: no lock manager is registered.
    avformat_network_deinit();
    if (engine.settings.stats) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    forget_video_surface();
    sdl_quit();
    av_log(nullptr, AV_LOG_QUIET, "%s", "");
    if (engine.player_window && next_input_report_due())
        engine.player_window->PostPlayerStopped(engine.input_refused != 0);
}
