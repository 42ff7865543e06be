/*
 * Sizes the thread count by picture area, then caps it by the available cores.
 */
#include "decoder_threads.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/cpu.h>
}

int video_decoder_threads(int width, int height)
{
    constexpr int PER_1080P = 8;
    constexpr int MOST = 16;
    constexpr int64_t PIXELS_1080P = 1920 * 1080;
    const int64_t pixels = int64_t(std::max(width, 0)) * std::max(height, 0);
    // Part units round up: 2560x1440 is 1.78 units, counted as 2, so 16 threads.
    const int64_t units = std::max<int64_t>(1, (pixels + PIXELS_1080P - 1) / PIXELS_1080P);
    const int wanted = int(std::min<int64_t>(units * PER_1080P, MOST));
    return std::clamp(wanted, 1, std::max(1, std::min(av_cpu_count(), MOST)));
}
