/*
 * Puts clips on one time scale and cuts them into trips. trip_group first calls choose_starts,
 * which writes start_us and start_source into the caller's clips, then pair_channels, which ties
 * rear and cabin files to a front file. Only the owner of each moment is walked in start order,
 * and trip_clip turns its channel list into a TripClip. The results are indexes into the caller's
 * vector, so reordering it afterwards would make the trips point at the wrong clips.
 */
#include "trip_group.h"

#include <algorithm>
#include <array>

namespace
{

// us may be written even when the answer is false, so a caller uses it only after true.
bool start_of(const ClipInfo& c, ClipStartSource s, int64_t* us)
{
    switch (s) {
    case kStartFromGps:
        *us = c.gps_start_us;
        return c.has_gps_start;
    case kStartFromContainer:
        *us = c.container_start_us;
        return c.has_container_start;
    case kStartFromName:
        *us = c.name.wall_us;
        return c.name.has_time;
    case kStartFromFileTime:
        *us = c.file_start_us;
        return c.has_file_start;
    default:
        return false;
    }
}

// Needs at least one value. v is a copy, so the caller's order is kept. An even count gives the
// upper of the two middle values: 1, 2, 9, 10 gives 9. A single clip with a wild clock shifts this
// far less than it would a mean.
int64_t median(std::vector<int64_t> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Puts every clip's start on the scale of the most trusted source present.
void choose_starts(std::vector<ClipInfo>* clips)
{
    constexpr int kSources = kStartUnknown;
    int reference = kSources;
    // Lowering reference also ends the inner loop, so later clips are asked only for sources more
    // trusted than the best so far. With no source at all it stays kSources and the offset loop
    // does not run.
    for (const ClipInfo& c : *clips)
        for (int s = 0; s < reference; ++s) {
            int64_t us;
            if (start_of(c, static_cast<ClipStartSource>(s), &us))
                reference = s;
        }
    // Stays 0 for the reference itself and for a source that shares no clip with it; those starts
    // are used as they stand.
    std::array<int64_t, kSources> offset{};
    for (int s = reference + 1; s < kSources; ++s) {
        std::vector<int64_t> diffs;
        for (const ClipInfo& c : *clips) {
            int64_t ref, other;
            // If a clip starts at 08:00 by GPS and at 10:00 by its name, the difference is minus
            // two hours; a clip with only the name time 10:05 then lands at 08:05.
            if (start_of(c, static_cast<ClipStartSource>(reference), &ref) &&
                start_of(c, static_cast<ClipStartSource>(s), &other))
                diffs.push_back(ref - other);
        }
        if (!diffs.empty())
            offset[s] = median(diffs);
    }
    for (ClipInfo& c : *clips) {
        c.start_source = kStartUnknown;
        for (int s = 0; s < kSources; ++s) {
            int64_t us;
            if (start_of(c, static_cast<ClipStartSource>(s), &us)) {
                c.start_source = static_cast<ClipStartSource>(s);
                c.start_us = us + offset[s];
                break;
            }
        }
    }
}

int64_t end_of(const ClipInfo& c)
{
    return c.start_us + static_cast<int64_t>(c.duration_s * 1e6);
}

// Pairs the rear and cabin channels with the front channel of their moment:
// returns, for each clip, the index of the front channel it belongs to (itself
// when it is one or has none); (*channels)[f] lists a front's channels, itself
// first, then its rear, then its cabin.
std::vector<size_t> pair_channels(const std::vector<ClipInfo>& clips,
                                  std::vector<std::vector<size_t>>* channels)
{
    std::vector<size_t> owner(clips.size());
    channels->assign(clips.size(), {});
    for (size_t i = 0; i < clips.size(); ++i) {
        owner[i] = i;
        (*channels)[i].push_back(i);
    }
    // The rear pass comes before the cabin pass, which gives the order front, rear, cabin whatever
    // the order of the files.
    for (ClipChannel mark : {kChannelRear, kChannelCabin}) {
        for (size_t r = 0; r < clips.size(); ++r) {
            const ClipInfo& rear = clips[r];
            if (rear.name.channel != mark || !rear.name.has_time)
                continue;
            for (size_t f = 0; f < clips.size(); ++f) {
                const ClipInfo& front = clips[f];
                if (front.name.channel != kChannelFront || !front.name.has_time)
                    continue;
                bool taken = false;
                for (size_t c : (*channels)[f])
                    taken = taken || clips[c].name.channel == mark;
                // Both times come from file names, so they are compared without an offset. Exactly
                // 2 s apart still pairs. A front takes one clip per mark; a second rear tries the
                // next front or stays its own owner.
                const int64_t d = front.name.wall_us - rear.name.wall_us;
                if (!taken && d <= kChannelPairUs && d >= -kChannelPairUs) {
                    owner[r] = f;
                    (*channels)[f].push_back(r);
                    break;
                }
            }
        }
    }
    return owner;
}

// The clip of a moment from its channels: the playable ones, the first of them
// the clip itself (an unplayable front plays its rear, or its cabin).
TripClip trip_clip(const std::vector<ClipInfo>& clips, const std::vector<size_t>& channels)
{
    TripClip tc;
    for (size_t c : channels)
        (clips[c].playable ? tc.channels : tc.unplayable).push_back(c);
    // An empty channels list tells trip_group to leave the moment out.
    if (tc.channels.empty()) {
        tc.clip = channels.front();
        return tc;
    }
    tc.clip = tc.channels.front();
    tc.other = tc.channels.size() > 1 ? static_cast<int>(tc.channels[1]) : -1;
    return tc;
}

} // namespace

std::vector<Trip> trip_group(std::vector<ClipInfo>* clips_in)
{
    std::vector<ClipInfo>& clips = *clips_in;
    choose_starts(&clips);
    std::vector<std::vector<size_t>> channels;
    const std::vector<size_t> owner = pair_channels(clips, &channels);

    std::vector<size_t> timed, untimed;
    for (size_t i = 0; i < clips.size(); ++i) {
        // A paired rear or cabin clip is reached through its front's channel list; taking it here
        // too would add its moment twice.
        if (owner[i] != i)
            continue;
        (clips[i].start_source == kStartUnknown ? untimed : timed).push_back(i);
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [&](size_t a, size_t b) { return clips[a].start_us < clips[b].start_us; });

    std::vector<Trip> trips;
    bool open = false;
    int64_t trip_end = 0;
    for (size_t i : timed) {
        const ClipInfo& c = clips[i];
        // With a trip ending at 60 s, a clip starting at 65 s still belongs to it; one microsecond
        // later opens a new trip.
        if (!open || c.start_us > trip_end + kTripMaxGapUs) {
            // The trip being closed held nothing playable, so it is dropped before the next one is
            // added.
            if (!trips.empty() && trips.back().clips.empty())
                trips.pop_back();
            trips.push_back(Trip{});
            trips.back().start_us = c.start_us;
            open = true;
            trip_end = end_of(c);
        }
        // The maximum, because a short clip inside a longer one must not pull the trip's end back.
        trip_end = std::max(trip_end, end_of(c));
        const TripClip tc = trip_clip(clips, channels[i]);
        if (tc.channels.empty())
            continue;
        // The trip starts with its first playable clip, not with an unplayable one that opened it.
        if (trips.back().clips.empty())
            trips.back().start_us = clips[tc.clip].start_us;
        trips.back().clips.push_back(tc);
    }
    if (!trips.empty() && trips.back().clips.empty())
        trips.pop_back();
    // A clip without any start has no name time either, so pair_channels left it alone in its
    // channel list.
    for (size_t i : untimed)
        if (clips[i].playable)
            trips.push_back(Trip{{trip_clip(clips, channels[i])}, 0});
    return trips;
}
