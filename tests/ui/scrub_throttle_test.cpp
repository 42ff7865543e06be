// Live scrubbing's pace: while the seek bar is dragged, key-frame seeks go at
// most every interval, and the last place the thumb reached always gets its
// seek, at once or at the tick after it.
#include "scrub_throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// What a drag made of: a move of the thumb, or a tick of the window's timer.
struct Step {
    int64_t at_ms;
    int position; // -1: a tick
};

// The seeks the steps give, in order.
std::vector<int> SeeksOf(const std::vector<Step>& steps, int64_t interval = 80)
{
    ScrubThrottle t(interval);
    std::vector<int> seeks;
    for (const Step& s : steps) {
        int p = 0;
        if (s.position < 0) {
            if (t.Tick(s.at_ms, &p))
                seeks.push_back(p);
        } else if (t.Move(s.position, s.at_ms)) {
            seeks.push_back(s.position);
        }
    }
    return seeks;
}

TEST(ScrubThrottle, PaceOfTheSeeks)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> seeks;
    };
    const Case cases[] = {
        {"the first move seeks at once", {{0, 1000}}, {1000}},
        {"moves every 10 ms: one seek per 80 ms",
         {{0, 100}, {10, 200}, {20, 300}, {79, 400}, {80, 500}, {90, 600}, {160, 700}},
         {100, 500, 700}},
        {"the thumb stops too soon after a seek: the tick sends where it stopped",
         {{0, 100}, {10, 200}, {30, 300}, {50, -1}, {80, -1}, {200, -1}},
         {100, 300}},
        {"a tick with nothing waiting sends nothing", {{0, 100}, {100, -1}, {300, -1}}, {100}},
        {"back where the picture is: nothing waits",
         {{0, 100}, {10, 200}, {20, 100}, {100, -1}},
         {100}},
        {"the same place again later seeks nothing", {{0, 100}, {500, 100}}, {100}},
        {"slow moves each seek", {{0, 100}, {100, 200}, {200, 300}}, {100, 200, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeeksOf(c.steps), c.seeks) << c.what;
}

TEST(ScrubThrottle, TickDueAndRelease)
{
    ScrubThrottle t(80);
    EXPECT_FALSE(t.Dragging());
    EXPECT_TRUE(t.Move(100, 1000));
    EXPECT_FALSE(t.Move(200, 1010));
    EXPECT_TRUE(t.Waiting());
    EXPECT_EQ(t.TickDueMs(), 1080);
    int p = 0;
    EXPECT_FALSE(t.Tick(1079, &p));
    EXPECT_TRUE(t.Waiting());
    // Released before the tick: the exact seek of the release is the caller's,
    // and nothing of this drag is left for the next one.
    t.Release();
    EXPECT_FALSE(t.Dragging());
    EXPECT_FALSE(t.Waiting());
    EXPECT_FALSE(t.Tick(5000, &p));
    EXPECT_TRUE(t.Move(200, 1020)); // a new drag seeks at once, even to the same place
}

} // namespace
