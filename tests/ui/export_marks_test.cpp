// The marks i, o and x set, one key after another, with the clip's ends and
// a change of clip in play.
#include "export_marks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int64_t kS = 1000000;

struct Press {
    unsigned key;
    const char* clip;
    int64_t picture_us;
};

struct MarksCase {
    const char* name;
    std::vector<Press> presses;
    int64_t duration_us;
    bool ready; // on clip "a"
    int64_t in_us, out_us;
    const char* text;
};

class ExportMarksTest : public ::testing::TestWithParam<MarksCase>
{
};

TEST_P(ExportMarksTest, SetsTheSpan)
{
    const MarksCase& c = GetParam();
    ExportMarks m;
    for (const Press& p : c.presses)
        ASSERT_TRUE(ExportMarkForKey(p.key, p.clip, p.picture_us, c.duration_us, &m));
    EXPECT_EQ(ExportMarksReady(m, "a"), c.ready);
    if (c.ready) {
        EXPECT_EQ(m.in_us, c.in_us);
        EXPECT_EQ(m.out_us, c.out_us);
    }
    EXPECT_EQ(ExportMarksText(m), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ExportMarksTest,
    ::testing::Values(
        MarksCase{"InThenOut",
                  {{'I', "a", 5 * kS}, {'O', "a", 9 * kS}},
                  60 * kS,
                  true,
                  5 * kS,
                  9 * kS,
                  "片段 00:00:05.000\u201300:00:09.000"},
        MarksCase{"InAlone", {{'I', "a", 5 * kS}}, 60 * kS, false, 0, 0, "入点 00:00:05.000"},
        MarksCase{"OutAloneStartsAtTheBeginning",
                  {{'O', "a", 7 * kS}},
                  60 * kS,
                  true,
                  0,
                  7 * kS,
                  "片段 00:00:00.000\u201300:00:07.000"},
        MarksCase{"ThirtySecondsAround",
                  {{'X', "a", 40 * kS}},
                  60 * kS,
                  true,
                  20 * kS,
                  50 * kS,
                  "片段 00:00:20.000\u201300:00:50.000"},
        MarksCase{"AroundHeldAtBothEnds",
                  {{'X', "a", 5 * kS}},
                  12 * kS,
                  true,
                  0,
                  12 * kS,
                  "片段 00:00:00.000\u201300:00:12.000"},
        MarksCase{"InAfterOutDropsTheOut",
                  {{'O', "a", 9 * kS}, {'I', "a", 10 * kS}},
                  60 * kS,
                  false,
                  0,
                  0,
                  "入点 00:00:10.000"},
        MarksCase{"AnotherClipStartsAfresh",
                  {{'I', "b", 5 * kS}, {'O', "a", 9 * kS}},
                  60 * kS,
                  true,
                  0,
                  9 * kS,
                  "片段 00:00:00.000\u201300:00:09.000"}),
    [](const ::testing::TestParamInfo<MarksCase>& i) { return std::string(i.param.name); });

// Over a trip the marks are on its clock: i in one clip and o in a later
// one make one span, and each clip's seek bar shows its own part of it.
struct ClipPartCase {
    const char* name;
    bool has_in, has_out;
    int64_t in_us, out_us;     // on the trip's clock
    int64_t offset_us, dur_us; // the clip on it
    int in_ms, out_ms;
};

class ExportMarksInClipTest : public ::testing::TestWithParam<ClipPartCase>
{
};

TEST_P(ExportMarksInClipTest, ShowsTheClipsPart)
{
    const ClipPartCase& c = GetParam();
    ExportMarks m;
    m.path = ExportTripKey("/card/a.mp4");
    m.has_in = c.has_in;
    m.has_out = c.has_out;
    m.in_us = c.in_us;
    m.out_us = c.out_us;
    int in = 0, out = 0;
    ExportMarksInClip(m, c.offset_us, c.dur_us, &in, &out);
    EXPECT_EQ(in, c.in_ms);
    EXPECT_EQ(out, c.out_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ExportMarksInClipTest,
    ::testing::Values(
        // A span from 50 s (in the first 60 s clip) to 70 s (in the second).
        ClipPartCase{"FirstClipToItsEnd", true, true, 50 * kS, 70 * kS, 0, 60 * kS, 50000, 60000},
        ClipPartCase{"SecondClipFromItsStart", true, true, 50 * kS, 70 * kS, 60 * kS, 60 * kS, 0,
                     10000},
        ClipPartCase{"ThirdClipNothing", true, true, 50 * kS, 70 * kS, 120 * kS, 60 * kS, -1, -1},
        ClipPartCase{"ClipBeforeNothing", true, true, 70 * kS, 90 * kS, 0, 60 * kS, -1, -1},
        ClipPartCase{"InAloneInItsClip", true, false, 50 * kS, 0, 0, 60 * kS, 50000, -1},
        ClipPartCase{"InAloneElsewhere", true, false, 50 * kS, 0, 60 * kS, 60 * kS, -1, -1},
        ClipPartCase{"OwnClockLengthUnknown", true, true, 5 * kS, 9 * kS, 0, 0, 5000, 9000}),
    [](const ::testing::TestParamInfo<ClipPartCase>& i) { return std::string(i.param.name); });

TEST(ExportMarks, ATripsMarksSpanItsClips)
{
    // i at 50 s of the first clip, o at 10 s of the second (60 s on): one span.
    ExportMarks m;
    const std::string trip = ExportTripKey("/card/a.mp4");
    ASSERT_TRUE(ExportMarkForKey('I', trip, 50 * kS, 180 * kS, &m));
    ASSERT_TRUE(ExportMarkForKey('O', trip, 60 * kS + 10 * kS, 180 * kS, &m));
    ASSERT_TRUE(ExportMarksReady(m, trip));
    EXPECT_EQ(m.in_us, 50 * kS);
    EXPECT_EQ(m.out_us, 70 * kS);
    EXPECT_FALSE(ExportMarksReady(m, "/card/a.mp4")); // the first clip alone is not the trip
}

TEST(ExportMarks, OtherKeysAreNotMarks)
{
    ExportMarks m;
    EXPECT_FALSE(ExportMarkForKey('P', "a", kS, 0, &m));
    EXPECT_FALSE(m.has_in || m.has_out);
    EXPECT_FALSE(ExportMarksReady(m, "a"));
}
} // namespace
