#include "decoder_threads.h"

#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
}

int video_decoder_threads()
{
    constexpr int MOST = 4;
    return std::clamp(av_cpu_count(), 1, MOST);
}
