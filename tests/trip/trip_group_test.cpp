#include "trip/trip_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kS = 1000000;
constexpr int64_t kBase = 1714551153LL * kS;  // 2024-05-01T08:12:33Z

// A playable clip whose name stamp says `name_s` seconds after kBase.
ClipInfo clip(const char* path, int64_t name_s, double duration_s,
              ClipChannel channel = kChannelNone)
{
    ClipInfo c;
    c.path = path;
    c.playable = true;
    c.duration_s = duration_s;
    c.name.has_time = true;
    c.name.wall_us = kBase + name_s * kS;
    c.name.channel = channel;
    return c;
}

// The trips as lists of "path" or "front+rear".
std::vector<std::vector<std::string>> shape(const std::vector<ClipInfo>& clips,
                                            const std::vector<Trip>& trips)
{
    std::vector<std::vector<std::string>> out;
    for (const Trip& t : trips) {
        out.emplace_back();
        for (const TripClip& c : t.clips) {
            std::string s = clips[c.clip].path;
            if (c.other >= 0)
                s += "+" + clips[static_cast<size_t>(c.other)].path;
            out.back().push_back(s);
        }
    }
    return out;
}

using Shape = std::vector<std::vector<std::string>>;

struct GroupCase {
    const char* what;
    std::vector<ClipInfo> clips;
    Shape want;
};

TEST(TripGroup, JoinsClipsThatFollowWithinFiveSecondsAndPairsChannels)
{
    ClipInfo unplayable = clip("bad", 60, 60);
    unplayable.playable = false;
    ClipInfo no_stamp = clip("nostamp", 0, 60);
    no_stamp.name.has_time = false;
    ClipInfo bad_front = clip("badF", 60, 60, kChannelFront);
    bad_front.playable = false;

    const GroupCase cases[] = {
        {"back to back", {clip("a", 0, 60), clip("b", 60, 60), clip("c", 120, 60)},
         {{"a", "b", "c"}}},
        {"given out of order", {clip("c", 120, 60), clip("a", 0, 60), clip("b", 60, 60)},
         {{"a", "b", "c"}}},
        {"a 5 s gap joins, a 6 s gap splits",
         {clip("a", 0, 60), clip("b", 65, 60), clip("c", 131, 60)},
         {{"a", "b"}, {"c"}}},
        {"overlapping clips join", {clip("a", 0, 60), clip("b", 58, 60)}, {{"a", "b"}}},
        {"two drives a day", {clip("a", 0, 180), clip("b", 180, 180), clip("c", 8 * 3600, 60)},
         {{"a", "b"}, {"c"}}},
        {"front and rear of each moment",
         {clip("aF", 0, 60, kChannelFront), clip("aR", 0, 60, kChannelRear),
          clip("bF", 60, 60, kChannelFront), clip("bR", 61, 60, kChannelRear)},
         {{"aF+aR", "bF+bR"}}},
        {"a rear alone is a clip", {clip("aF", 0, 60, kChannelFront), clip("bR", 60, 60, kChannelRear)},
         {{"aF", "bR"}}},
        {"an unplayable clip is skipped but does not split the trip",
         {clip("a", 0, 60), unplayable, clip("c", 120, 60)},
         {{"a", "c"}}},
        {"an unplayable front plays its rear",
         {clip("aF", 0, 60, kChannelFront), bad_front, clip("bR", 60, 60, kChannelRear)},
         {{"aF", "bR"}}},
        {"clips with no time come last, one trip each",
         {no_stamp, clip("a", 0, 60)},
         {{"a"}, {"nostamp"}}},
        {"nothing", {}, {}},
    };
    for (const GroupCase& c : cases) {
        std::vector<ClipInfo> clips = c.clips;
        const std::vector<Trip> trips = trip_group(&clips);
        EXPECT_EQ(shape(clips, trips), c.want) << c.what;
    }
}

TEST(TripGroup, PutsLessTrustedStartsOnTheScaleOfTheGpsClock)
{
    // The camera names its files in local time, two hours ahead of UTC; the
    // middle clip has no GPS fix, so its name is all there is. Shifted by the
    // offset the other clips show, it falls in line instead of splitting the
    // drive in three.
    std::vector<ClipInfo> clips = {clip("a", 0, 60), clip("b", 60, 60), clip("c", 120, 60)};
    const int64_t zone = 2 * 3600 * kS;
    clips[0].has_gps_start = true;
    clips[0].gps_start_us = kBase - zone + kS / 2;
    clips[2].has_gps_start = true;
    clips[2].gps_start_us = kBase + 120 * kS - zone + kS / 2;
    const std::vector<Trip> trips = trip_group(&clips);
    EXPECT_EQ(shape(clips, trips), (Shape{{"a", "b", "c"}}));
    EXPECT_EQ(clips[0].start_source, kStartFromGps);
    EXPECT_EQ(clips[1].start_source, kStartFromName);
    EXPECT_EQ(clips[1].start_us, kBase + 60 * kS - zone + kS / 2);
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0].start_us, clips[0].gps_start_us);
}

TEST(TripGroup, FallsBackThroughContainerAndFileTimes)
{
    std::vector<ClipInfo> clips = {clip("a", 0, 60), clip("b", 0, 60)};
    for (ClipInfo& c : clips)
        c.name.has_time = false;
    clips[0].has_container_start = true;
    clips[0].container_start_us = kBase;
    clips[0].has_file_start = true;
    clips[0].file_start_us = kBase + 3 * kS;
    clips[1].has_file_start = true;
    clips[1].file_start_us = kBase + 63 * kS;
    const std::vector<Trip> trips = trip_group(&clips);
    EXPECT_EQ(clips[0].start_source, kStartFromContainer);
    EXPECT_EQ(clips[1].start_source, kStartFromFileTime);
    EXPECT_EQ(clips[1].start_us, kBase + 60 * kS);
    EXPECT_EQ(shape(clips, trips), (Shape{{"a", "b"}}));
}

}  // namespace
