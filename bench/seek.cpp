// bench/seek: the time from a seek command to the new picture on screen, with the
// landed picture checked against the one asked for. The clip plays in SDL's own
// window at its size and is paused, so that the landed picture stays on screen
// and its time stamp can be read.
//   seek CLIP FRAMES absolute MS...   one player_seek_to per target (milliseconds)
//   seek CLIP FRAMES step COUNT       COUNT "+5 s" steps (player_seek_by(5))
//   seek CLIP FRAMES keyframe KEYS MS...  one scrubbing seek per target
//                                     (player_seek_key_frame_to); KEYS: the key
//                                     frames' times, one a line
//   seek CLIP FRAMES back COUNT       COUNT steps one picture back (player_step_back)
// FRAMES: a file with the clip's picture times in seconds, one a line (ffprobe).
// Prints one line per seek, then
//   "this run, wayloom MODE: median M ms, worst W ms, exact E/N"
// A landing is exact when its picture is the first one at or after the target
// (the last picture for a target beyond it); for a scrubbing seek, the key frame
// at or before it; for a step back, the picture before the one on screen.
#include "bench_window.h"
#include "engine.h"
#include "engine_settings.h"
#include "player_commands.h"
#include "video_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace
{

using Clock = std::chrono::steady_clock;

// Polls `done` every 100 us for at most `ms`; true when it came true.
template <typename F> bool wait_for(F done, int ms = 20000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// The first picture time at or after `target`, or the last one.
double expected_landing(const std::vector<double>& frames, double target)
{
    auto it = std::lower_bound(frames.begin(), frames.end(), target - 1e-6);
    return it == frames.end() ? frames.back() : *it;
}

// The last time at or before `target` (the first one when none is).
double at_or_before(const std::vector<double>& times, double target)
{
    auto it = std::upper_bound(times.begin(), times.end(), target + 1e-6);
    return it == times.begin() ? times.front() : *(it - 1);
}

// The picture time before `shown` (the first picture for the first).
double before(const std::vector<double>& frames, double shown)
{
    return at_or_before(frames, shown - 1e-4);
}

std::vector<double> read_times(const char* path)
{
    std::vector<double> times;
    std::ifstream in(path);
    double t;
    while (in >> t)
        times.push_back(t);
    std::sort(times.begin(), times.end());
    return times;
}

struct Result {
    double ms;
    bool exact;
};

// Issues one seek and waits until its picture is on screen (the refresh has shown
// it and marked the seek landed). The time is from the command to that moment.
template <typename Command>
Result timed_seek(VideoState* vs, Command command, double expected, const char* what)
{
    const int serial = vs->seek_serial;
    const auto start = Clock::now();
    command();
    // The command is carried out on the event loop; its serial shows it was taken.
    if (!wait_for(
            [&] { return vs->seek_serial > serial && vs->landed_serial >= vs->seek_serial; })) {
        std::printf("%s: no landing\n", what);
        return {NAN, false};
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double landed = vs->shown_pts;
    const bool exact = std::fabs(landed - expected) < 1e-4;
    std::printf("%s: landed %.4f expected %.4f %s %.1f ms\n", what, landed, expected,
                exact ? "exact" : "WRONG", ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // let it settle
    return {ms, exact};
}

void summary(const char* mode, std::vector<Result> results)
{
    std::vector<double> times;
    int exact = 0;
    for (const Result& r : results) {
        if (!std::isnan(r.ms))
            times.push_back(r.ms);
        exact += r.exact;
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? NAN
                          : times.size() % 2
                              ? times[times.size() / 2]
                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("this run, wayloom %s: median %.1f ms, worst %.1f ms, exact %d/%zu\n", mode, median,
                times.empty() ? NAN : times.back(), exact, results.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: seek CLIP FRAMES absolute MS... | seek CLIP FRAMES step COUNT"
                     " | seek CLIP FRAMES keyframe KEYS MS... | seek CLIP FRAMES back COUNT\n");
        return 2;
    }
    const std::vector<double> frames = read_times(argv[2]);
    if (frames.empty()) {
        std::fprintf(stderr, "%s: no picture times\n", argv[2]);
        return 1;
    }
    const std::string mode = argv[3];
    av_log_set_level(AV_LOG_ERROR);
    engine.settings.stats = 0;

    BenchWindow window;
    window.video_area_ready = 1;
    std::snprintf(window.play_path, sizeof window.play_path, "%s", argv[1]);
    player_start(&window);
    VideoState* vs = nullptr;
    if (!wait_for([&] { return (vs = engine.current_playback) && vs->shown_count > 0; })) {
        std::fprintf(stderr, "%s: no picture\n", argv[1]);
        return 1;
    }
    player_toggle_pause();
    wait_for([&] { return vs->paused == 1; });

    std::vector<Result> results;
    char what[64];
    if (mode == "absolute") {
        for (int i = 4; i < argc; i++) {
            const int ms = std::atoi(argv[i]);
            std::snprintf(what, sizeof what, "seek to %d ms", ms);
            results.push_back(timed_seek(
                vs, [ms] { player_seek_to(ms); }, expected_landing(frames, ms / 1000.0), what));
        }
    } else if (mode == "keyframe") {
        const std::vector<double> keys = read_times(argv[4]);
        if (keys.empty()) {
            std::fprintf(stderr, "%s: no key frame times\n", argv[4]);
            return 1;
        }
        for (int i = 5; i < argc; i++) {
            const int ms = std::atoi(argv[i]);
            std::snprintf(what, sizeof what, "key frame for %d ms", ms);
            results.push_back(timed_seek(
                vs, [ms] { player_seek_key_frame_to(ms); }, at_or_before(keys, ms / 1000.0), what));
        }
    } else if (mode == "back") {
        const int count = std::atoi(argv[4]);
        // From the middle of the clip, between key frames, backwards over them.
        timed_seek(
            vs, [] { player_seek_to(30500); }, expected_landing(frames, 30.5), "(to the middle)");
        for (int i = 0; i < count; i++) {
            const double base = vs->shown_pts;
            std::snprintf(what, sizeof what, "one back from %.4f", base);
            results.push_back(timed_seek(
                vs, [] { player_step_back(); }, before(frames, base), what));
        }
    } else {
        const int count = std::atoi(argv[4]);
        const double last = frames.back();
        for (int i = 0; i < count; i++) {
            double base = vs->shown_pts;
            if (i == 0 || base + 5 > last - 0.5) {
                // Back near the start (untimed), at a different phase each time.
                const int ms = 1000 + (i * 373) % 1000;
                timed_seek(
                    vs, [ms] { player_seek_to(ms); }, expected_landing(frames, ms / 1000.0),
                    "(back to the start)");
                base = vs->shown_pts;
            }
            std::snprintf(what, sizeof what, "+5 s from %.4f", base);
            results.push_back(timed_seek(
                vs, [] { player_seek_by(5); }, expected_landing(frames, base + 5), what));
        }
    }
    summary(mode.c_str(), results);

    player_stop();
    window.WaitStopped();
    player_join_event_loop();
    return 0;
}
