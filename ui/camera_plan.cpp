/*
 * Builds the plan of cameras that play beside a main one. Both builders set the main camera's key
 * first, then append one spec per further entry; without a usable main clip or a second stream the
 * plan comes back empty.
 */
#include "camera_plan.h"

std::string CameraKeyOf(const ClipInfo& clip)
{
    switch (clip.name.channel) {
    case kChannelFront:
        return "F";
    case kChannelRear:
        return "R";
    case kChannelCabin:
        return "I";
    default:
        return "";
    }
}

ChannelPlan TripCameraPlan(const std::vector<ClipInfo>& clips, const std::vector<size_t>& channels)
{
    ChannelPlan plan;
    if (channels.empty() || channels[0] >= clips.size())
        return plan;
    const ClipInfo& main = clips[channels[0]];
    plan.main_key = CameraKeyOf(main);
    // The main camera takes one of the kChannelsMax places. An index outside the clips is skipped
    // without using up a place.
    for (size_t k = 1; k < channels.size() && plan.others.size() < size_t(kChannelsMax - 1); ++k) {
        if (channels[k] >= clips.size())
            continue;
        const ClipInfo& c = clips[channels[k]];
        ChannelSpec spec;
        spec.path = c.path;
        spec.key = CameraKeyOf(c);
        // Both starts are on the trip's one scale (trip_group), so their
        // difference is how much later this camera began.
        spec.offset_s = double(c.start_us - main.start_us) / 1e6;
        plan.others.push_back(spec);
    }
    return plan;
}

ChannelPlan StreamCameraPlan(const std::string& path, const std::vector<int>& streams)
{
    ChannelPlan plan;
    if (streams.size() < 2)
        return plan;
    plan.main_key = "S1";
    for (size_t k = 1; k < streams.size() && plan.others.size() < size_t(kChannelsMax - 1); ++k) {
        ChannelSpec spec;
        spec.path = path;
        spec.stream = streams[k];
        // Named by place, not by stream number: streams {0, 3} give stream 3 the key "S2".
        spec.key = "S" + std::to_string(k + 1);
        spec.label = spec.key;
        plan.others.push_back(spec);
    }
    return plan;
}
