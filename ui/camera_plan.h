// Which cameras play beside the clip that starts: the other channels of a
// trip's clip (front, rear, cabin, each starting when the trip's clock says),
// or the other video streams of a single file. Pure functions, any thread.
#pragma once
#include <string>
#include <vector>

#include "player/channel_plan.h"
#include "trip/clip_info.h"

// The camera a clip's name marks: "F", "R" or "I"; "" without a mark.
std::string CameraKeyOf(const ClipInfo& clip);

// The plan for playing clips[channels[0]] with clips[channels[1..]] beside it
// (TripSession::CurrentChannels): each one's start against the main one's.
ChannelPlan TripCameraPlan(const std::vector<ClipInfo>& clips, const std::vector<size_t>& channels);

// The plan for a file with several video streams (`streams`, their numbers in
// the file): the first of them the playback's own, the others beside it,
// named "S1", "S2", ... by their place. Empty with fewer than two.
ChannelPlan StreamCameraPlan(const std::string& path, const std::vector<int>& streams);
