// bench/cameras: plays a clip to its end with other cameras' clips beside it
// (picture in picture), in SDL's own window at the clip's size, paced by the
// video clock, and prints what it cost.
//   cameras CLIP [OTHER...] -> "wayloom N cameras: dropped D, cpu U+S s, peak RSS M MB, wall W s"
// Dropped pictures: the main picture's (the engine's status line, fd=) and the
// other cameras' pictures passed over unseen.
#include "bench_window.h"
#include "channel_plan.h"
#include "channel_source.h"
#include "engine.h"
#include "engine_settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: cameras CLIP [OTHER...]\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    engine.settings.sync = SYNC_VIDEO;
    ChannelPlan plan;
    plan.main_key = "F";
    for (int i = 2; i < argc; ++i) {
        ChannelSpec spec;
        spec.path = argv[i];
        spec.key = "C" + std::to_string(i);
        plan.others.push_back(spec);
    }
    channel_plan_set(plan);
    channel_layout_set(CHANNEL_LAYOUT_INSET);
    // The status line goes to a pipe of our own, so its last fd= can be read.
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    std::string status;
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            status.append(buf, size_t(n));
            if (status.size() > 65536)
                status.erase(0, status.size() - 4096);
        }
    });

    BenchWindow window;
    window.video_area_ready = 1; // the window at the clip's size
    std::snprintf(window.play_path, sizeof window.play_path, "%s", argv[1]);
    const auto start = std::chrono::steady_clock::now();
    player_start(&window);
    window.WaitStopped();
    player_join_event_loop();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    reader.join();
    close(fds[0]);

    int dropped = -1;
    const size_t at = status.rfind("fd=");
    if (at != std::string::npos)
        dropped = std::atoi(status.c_str() + at + 3) + channel_skipped_total();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double user = double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    const double sys = double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    std::printf("wayloom %d cameras: dropped %d, cpu %.2f+%.2f = %.2f s, peak RSS %.1f MB, "
                "wall %.2f s\n",
                argc - 1, dropped, user, sys, user + sys, double(usage.ru_maxrss) / 1024.0, wall);
    return 0;
}
