/*
 * Keeps what the window asks for until the display or a new playback reads it. The plan and the
 * mirrored keys sit behind one mutex and are copied or looked up under it. Layout, corner and
 * rotation are separate atomics, so a reader may see one changed before another.
 */
#include "channel_plan.h"

#include "engine_record.h"

#include <mutex>
#include <set>

namespace
{
std::mutex plan_mutex;
ChannelPlan current_plan;           // under plan_mutex
std::set<std::string> mirrored_set; // under plan_mutex
std::atomic<int> layout_word{CHANNEL_LAYOUT_INSET};
std::atomic<int> corner_word{0};
std::atomic<int> rotation_word{0};
} // namespace

void channel_plan_set(const ChannelPlan& plan)
{
    std::lock_guard<std::mutex> lock(plan_mutex);
    current_plan = plan;
    engine.settings.vst = plan.main_stream;
    // Trimmed because the compose keeps its pictures in arrays of kChannelsMax, the main one
    // included.
    if (current_plan.others.size() > size_t(kChannelsMax - 1))
        current_plan.others.resize(size_t(kChannelsMax - 1));
}

ChannelPlan channel_plan_get()
{
    std::lock_guard<std::mutex> lock(plan_mutex);
    return current_plan;
}

void channel_layout_set(ChannelLayout layout)
{
    const int v = int(layout);
    layout_word = v >= 0 && v < kChannelLayoutCount ? v : int(CHANNEL_LAYOUT_INSET);
}

ChannelLayout channel_layout_get()
{
    return ChannelLayout(layout_word.load());
}

void channel_corner_set(int corner)
{
    // Wraps negatives too: -1 gives 3, and 4 gives 0.
    corner_word = ((corner % kInsetCorners) + kInsetCorners) % kInsetCorners;
}

int channel_corner_get()
{
    return corner_word.load();
}

void channel_rotation_set(int rotation)
{
    // No upper bound here; the compose takes it modulo the channel count.
    rotation_word = rotation < 0 ? 0 : rotation;
}

int channel_rotation_get()
{
    return rotation_word.load();
}

void channel_mirror_set(const std::string& key, bool mirrored)
{
    std::lock_guard<std::mutex> lock(plan_mutex);
    if (mirrored)
        mirrored_set.insert(key);
    else
        mirrored_set.erase(key);
}

bool channel_mirror_get(const std::string& key)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(plan_mutex);
    return mirrored_set.count(key) != 0;
}
