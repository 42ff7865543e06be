// bench/speed: plays one clip at a high speed in SDL's own window at the clip's
// size and prints how the pictures kept up with the clock.
//   speed CLIP SPEED KEY_INTERVAL_S ->
//     "wayloom 8x: shown N pictures in W s (P/s), clip time T s (E x), lag to the
//      clock median M s, p95 Q s, max X s (key-frame interval K s); behind the 8x
//      line at most L s; dropped ..."
// The engine is sampled every 5 ms from its own thread-safe words: the picture on
// screen (shown_pts, shown_count) and the master clock; the lag is the clock
// minus the picture's time; the line is where the picture would be at exactly
// SPEED from the first sample on (the one figure mpv gives too). The first second after the first
// picture is left out (the decoder's threads start up then).
#include "bench_window.h"
#include "clocks.h"
#include "engine.h"
#include "playback_speed.h"
#include "player_commands.h"
#include "video_state.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: speed CLIP SPEED KEY_INTERVAL_S\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    engine.settings.stats = 0;
    const double speed = std::atof(argv[2]);
    const double key_interval = std::atof(argv[3]);
    player_set_speed(speed); // no playback yet: taken at once
    BenchWindow window;
    window.video_area_ready = 1;
    std::snprintf(window.play_path, sizeof window.play_path, "%s", argv[1]);

    using clock = std::chrono::steady_clock;
    std::atomic<bool> done{false};
    std::vector<double> lags;
    double line_lag_most = 0; // behind the line of `speed` from the first sample
    int shown_first = -1, shown_last = 0, early = 0, late = 0;
    double pts_first = 0, pts_last = 0;
    clock::time_point first{}, last{};
    std::thread sampler([&] {
        clock::time_point seen_first{};
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            VideoState* vs = engine.current_playback;
            if (!vs || vs->video_stream_index < 0 || vs->shown_count == 0 || vs->end_of_input)
                continue;
            const auto now = clock::now();
            if (seen_first == clock::time_point{})
                seen_first = now;
            if (now - seen_first < std::chrono::seconds(1))
                continue;
            const int shown = vs->shown_count;
            const double pts = vs->shown_pts;
            if (shown_first < 0) {
                shown_first = shown;
                pts_first = pts;
                first = now;
            }
            shown_last = shown;
            pts_last = pts;
            early = vs->early_drops;
            late = vs->late_drops;
            last = now;
            lags.push_back(master_clock_now(vs) - pts);
            const double line =
                pts_first + speed * std::chrono::duration<double>(now - first).count();
            line_lag_most = std::max(line_lag_most, line - pts);
        }
    });
    player_start(&window);
    window.WaitStopped();
    done = true;
    sampler.join();
    player_join_event_loop();
    if (lags.empty() || shown_first < 0) {
        std::printf("wayloom %gx: no pictures sampled\n", speed);
        return 1;
    }
    const double wall = std::chrono::duration<double>(last - first).count();
    std::sort(lags.begin(), lags.end());
    const auto at = [&](double q) { return lags[size_t(q * double(lags.size() - 1))]; };
    std::printf("wayloom %gx: shown %d pictures in %.2f s (%.1f/s), clip time %.2f s (%.2f x), "
                "lag to the clock median %.3f s, p95 %.3f s, max %.3f s "
                "(key-frame interval %g s); behind the %gx line at most %.3f s; "
                "dropped %d late before conversion, %d after\n",
                speed, shown_last - shown_first, wall, (shown_last - shown_first) / wall,
                pts_last - pts_first, (pts_last - pts_first) / wall, at(0.5), at(0.95), lags.back(),
                key_interval, speed, line_lag_most, early, late);
    return 0;
}
