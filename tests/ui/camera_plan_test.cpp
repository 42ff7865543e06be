// The cameras that play beside a clip: a trip's channels with how much later
// each began, in the order `c` goes round them; a file's other video streams;
// and Ctrl+S's composed still, each picture in its place, mirrored where asked.
#include "camera_plan.h"
#include "camera_still.h"
#include "player/channel_compose.h"

#include <gtest/gtest.h>

namespace
{

// Sets just what the trip plan is checked on: the path, the channel and the start in microseconds.
ClipInfo clip(const char* path, ClipChannel channel, int64_t start_us)
{
    ClipInfo c;
    c.path = path;
    c.name.channel = channel;
    c.start_us = start_us;
    return c;
}

// An offset is the other clip's start minus the main one's, in seconds. With the front main the
// rear gets 1.4 - 1.0 = 0.4; with the rear main the cabin gets 0.9 - 1.4 = -0.5.
TEST(CameraPlan, TripChannelsStartWhenTheTripsClockSaysWhicheverIsMain)
{
    const std::vector<ClipInfo> clips = {clip("F.mp4", kChannelFront, 1000000),
                                         clip("R.mp4", kChannelRear, 1400000),
                                         clip("I.mp4", kChannelCabin, 900000)};
    struct Case {
        const char* what;
        // Indexes into clips, the main one first; keys and offsets describe the rest in the same
        // order.
        std::vector<size_t> channels;
        const char* main_key;
        std::vector<std::string> keys;
        std::vector<double> offsets;
    };
    const Case cases[] = {
        {"the front main: the rear 0.4 s later, the cabin 0.1 s earlier",
         {0, 1, 2},
         "F",
         {"R", "I"},
         {0.4, -0.1}},
        {"the rear main (after c): the others earlier", {1, 2, 0}, "R", {"I", "F"}, {-0.5, -0.4}},
        {"one channel: nothing beside it", {0}, "F", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelPlan plan = TripCameraPlan(clips, c.channels);
        EXPECT_EQ(plan.main_key, c.main_key);
        // The loop below indexes others by the expected count, so a shorter plan has to stop the
        // test here.
        ASSERT_EQ(plan.others.size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(plan.others[i].key, c.keys[i]);
            EXPECT_NEAR(plan.others[i].offset_s, c.offsets[i], 1e-9);
            // Skips channels[0], the main one, which is not among the others.
            EXPECT_EQ(plan.others[i].path, clips[c.channels[i + 1]].path);
            // Each channel of a trip is a file of its own, so no stream number is given; the next
            // test has a real one.
            EXPECT_EQ(plan.others[i].stream, -1);
        }
    }
}

TEST(CameraPlan, FileStreamsBesideTheFirstAndNoneForOne)
{
    // The second entry keeps the stream's own number, 2, not its place in the list. Both streams
    // share one file, so neither starts later.
    const ChannelPlan two = StreamCameraPlan("dual.mp4", {0, 2});
    ASSERT_EQ(two.others.size(), 1u);
    EXPECT_EQ(two.others[0].path, "dual.mp4");
    EXPECT_EQ(two.others[0].stream, 2);
    EXPECT_EQ(two.others[0].offset_s, 0);
    EXPECT_NE(two.others[0].key, two.main_key);
    EXPECT_TRUE(StreamCameraPlan("one.mp4", {0}).others.empty());
    EXPECT_TRUE(StreamCameraPlan("none.mp4", {}).others.empty());
}

// A picture of one colour, its left half brighter than its right.
StillPicture two_tone(int w, int h, uint8_t left, uint8_t right)
{
    StillPicture p;
    p.width = w;
    p.height = h;
    // Three bytes a pixel, rows without padding; the sizes are widened before they are multiplied.
    p.rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                p.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)] =
                    x < w / 2 ? left : right;
    return p;
}

// Reads the first of the three bytes, which is enough as two_tone sets all three alike. x and y
// must lie inside the picture.
int at(const StillPicture& p, int x, int y)
{
    return p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
}

TEST(CameraStill, ComposedAsTheWindowShowsItMirroredWhereAsked)
{
    const std::vector<StillPicture> pictures = {two_tone(320, 180, 200, 100),
                                                two_tone(320, 180, 250, 20)};
    const StillPicture side = ComposeCameras(pictures, {false, true}, CHANNEL_LAYOUT_SIDE, 0);
    // 320 + 320 wide. A smaller picture would put the samples below out of range, so the test
    // stops here.
    ASSERT_EQ(side.width, 640) << "room for both at their own size";
    ASSERT_EQ(side.height, 180);
    EXPECT_NEAR(at(side, 40, 90), 200, 3) << "the main picture as it is";
    EXPECT_NEAR(at(side, 280, 90), 100, 3);
    // x = 360 is column 40 of the second picture; mirrored, it shows column 279, in the dark right
    // half. The samples keep clear of the edges at 160, 320 and 480, and 3 levels are allowed for
    // scaling.
    EXPECT_NEAR(at(side, 360, 90), 20, 3) << "the second mirrored: its right half on the left";
    EXPECT_NEAR(at(side, 600, 90), 250, 3);

    const StillPicture inset = ComposeCameras(pictures, {false, false}, CHANNEL_LAYOUT_INSET, 0);
    ASSERT_EQ(inset.width, 320);
    ASSERT_EQ(inset.height, 180);
    ChannelCell cells[kChannelsMax];
    int w = 0, h = 0;
    const double aspects[kChannelsMax] = {16.0 / 9, 16.0 / 9};
    // Asks the layout itself where the inset goes, so the samples follow it if its size or corner
    // changes.
    channel_layout_cells(CHANNEL_LAYOUT_INSET, 0, 320, 180, 2, aspects, cells, &w, &h);
    EXPECT_NEAR(at(inset, cells[1].x + 2, cells[1].y + 2), 250, 3) << "the inset's left half";
    EXPECT_NEAR(at(inset, cells[1].x + cells[1].w - 3, cells[1].y + 2), 20, 3);
    EXPECT_NEAR(at(inset, 10, 10), 200, 3) << "the main picture around it";

    const StillPicture missing =
        ComposeCameras({pictures[0], StillPicture{}}, {false, false}, CHANNEL_LAYOUT_SIDE, 0);
    // x = 480 is the middle of the second cell, which runs from 320 to 639 in the side by side
    // layout.
    EXPECT_EQ(at(missing, 480, 90), 0) << "a camera without a picture stays black";
}

} // namespace
