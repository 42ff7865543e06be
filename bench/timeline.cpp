// The timeline strip on a 10-hour trip: 36 000 fixes one second apart and a
// G-sensor at 100 samples a second (3.6 million samples), drawn 1600 pixels
// wide. Prints the time of the first paint (which sums the series up per
// column) and of the paints that follow as the cursor moves with playback.
//   bench/timeline_bench [FRAMES]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/support/offscreen_window.h"
#include "timeline_strip.h"

namespace
{

double ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 3000;
    const double hours = 10;
    TimelineData d;
    d.end_s = hours * 3600;
    for (int i = 0; i < 36000; i++) {
        const double t = i;
        d.speed_mps.push_back({t, static_cast<float>(15 + 10 * std::sin(t / 300))});
        d.height_m.push_back({t, static_cast<float>(100 + 40 * std::sin(t / 2000))});
    }
    d.g.reserve(3600000);
    for (int i = 0; i < 3600000; i++)
        d.g.push_back({i / 100.0, static_cast<float>(0.05 + 0.04 * std::sin(i * 0.37))});

    wayloom_test::OffscreenWindow window{1, CRect(0, 0, 1600, 64)};
    CTimelineStrip strip;
    strip.UseWindowServices(&window);
    CDC screen;
    CBitmap bm;
    screen.CreateCompatibleDC(nullptr);
    bm.CreateCompatibleBitmap(nullptr, 1600, 64);
    screen.SelectObject(&bm);

    d.events = track_events_find(d.speed_mps.data(), d.speed_mps.size(), d.g.data(), d.g.size(),
                                 TrackEventRules());
    strip.SetData(d);
    const auto t0 = std::chrono::steady_clock::now();
    strip.Paint(screen);
    const double first = ms_since(t0);

    std::vector<double> per_frame;
    per_frame.reserve(static_cast<size_t>(frames));
    for (int f = 0; f < frames; f++) {
        strip.SetCursor(d.end_s * f / frames);
        const auto t = std::chrono::steady_clock::now();
        strip.Paint(screen);
        per_frame.push_back(ms_since(t));
    }
    std::sort(per_frame.begin(), per_frame.end());
    const double median = per_frame[per_frame.size() / 2];
    const double p95 = per_frame[per_frame.size() * 95 / 100];
    std::printf("timeline: %d fixes, %zu G-sensor samples, 1600 x 64 pixels\n", 36000, d.g.size());
    std::printf("first paint (columns summed up): %.2f ms\n", first);
    std::printf("paint per frame: median %.3f ms, p95 %.3f ms, worst %.3f ms over %d frames\n",
                median, p95, per_frame.back(), frames);
    return 0;
}
