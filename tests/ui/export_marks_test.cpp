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

TEST(ExportMarks, OtherKeysAreNotMarks)
{
    ExportMarks m;
    EXPECT_FALSE(ExportMarkForKey('P', "a", kS, 0, &m));
    EXPECT_FALSE(m.has_in || m.has_out);
    EXPECT_FALSE(ExportMarksReady(m, "a"));
}
} // namespace
