/*
 * Volume and mute live as two independent atomics in the shared engine record, and the copy turns
 * them into silence, a plain copy or scaled samples.
 */
#include "volume.h"

#include "engine_record.h"

#include <algorithm>
#include <atomic>
#include <cstring>

void player_set_volume(int percent)
{
    engine.volume_percent.store(std::clamp(percent, 0, kVolumeMax));
}
int player_volume()
{
    return engine.volume_percent.load();
}
void player_set_muted(bool muted)
{
    engine.volume_muted.store(muted);
}
bool player_muted()
{
    return engine.volume_muted.load();
}

void audio_copy_at_volume(uint8_t* dst, const uint8_t* src, int bytes)
{
    if (bytes <= 0)
        return;
    // Read once per call, so one gain holds for the whole buffer.
    const int percent = engine.volume_muted.load() ? 0 : engine.volume_percent.load();
    if (percent >= kVolumeMax) {
        std::memcpy(dst, src, size_t(bytes));
        return;
    }
    if (percent <= 0) {
        std::memset(dst, 0, size_t(bytes));
        return;
    }
    // Fixed point, gain in 1/65536: a product of at most 2^31 fits an int32.
    const int32_t gain = percent * 65536 / kVolumeMax;
    const int samples = bytes / 2;
    for (int i = 0; i < samples; ++i) {
        int16_t s;
        // The byte pointers may not be aligned for int16_t.
        std::memcpy(&s, src + 2 * i, 2);
        // The shift rounds down: at 50 percent, gain 32768, -3 becomes -2.
        s = int16_t((int32_t(s) * gain) >> 16);
        std::memcpy(dst + 2 * i, &s, 2);
    }
    // Half a sample cannot be scaled, so it passes unchanged.
    if (bytes & 1)
        dst[bytes - 1] = src[bytes - 1];
}
