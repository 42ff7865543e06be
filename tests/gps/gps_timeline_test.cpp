// The timeline's data: a long series summed up per column, and the marks
// found in speed and G-sensor series.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gps/series_columns.h"
#include "gps/track_events.h"

namespace
{

std::vector<SeriesSample> series(std::initializer_list<std::pair<double, float>> values)
{
    std::vector<SeriesSample> out;
    for (const auto& v : values) {
        SeriesSample s;
        s.time_s = v.first;
        s.value = v.second;
        out.push_back(s);
    }
    return out;
}

TEST(SeriesColumns, EachColumnHoldsTheExtremesOfItsOwnSamplesAndGapsStayEmpty)
{
    // Four columns over [0, 8): 0-2, 2-4, 4-6, 6-8. Nothing falls into 4-6;
    // a sample at the end and one before the start are outside.
    const auto s = series({{-1, 99}, {0, 5}, {1.9, -3}, {2, 7}, {3.5, 8}, {6, 1}, {8, 50}});
    const auto c = series_columns(s.data(), s.size(), 0, 8, 4);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_TRUE(c[0].has_data);
    EXPECT_EQ(c[0].lowest, -3);
    EXPECT_EQ(c[0].highest, 5);
    EXPECT_EQ(c[1].lowest, 7);
    EXPECT_EQ(c[1].highest, 8);
    EXPECT_FALSE(c[2].has_data) << "a gap is not filled from its neighbours";
    EXPECT_EQ(c[3].lowest, 1);
    float lo = 0, hi = 0;
    ASSERT_TRUE(series_columns_range(c, &lo, &hi));
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 8);
}

// Fixes a second apart drawn two columns to the second leave every other
// column without a sample of its own: those are crossed by the line between
// two fixes and filled, while a step wider than the GPS gap stays empty.
TEST(SeriesColumns, BridgingFillsTheColumnsBetweenCloseFixesAndLeavesGaps)
{
    // 20 columns over [0, 10): half a second each. Fixes at 0..3 s, then
    // none until 9 s (a 6 s gap).
    const auto s = series({{0, 10}, {1, 12}, {2, 8}, {3, 8}, {9, 20}});
    auto c = series_columns(s.data(), s.size(), 0, 10, 20);
    EXPECT_FALSE(c[1].has_data) << "no sample of its own";
    series_columns_bridge(s.data(), s.size(), 0, 10, 5.0, &c);
    ASSERT_TRUE(c[1].has_data);
    EXPECT_EQ(c[1].lowest, 10);
    EXPECT_EQ(c[1].highest, 12);
    EXPECT_EQ(c[3].lowest, 8);
    EXPECT_EQ(c[3].highest, 12);
    EXPECT_EQ(c[2].lowest, 12) << "a column with its own sample keeps it";
    for (int col = 7; col < 18; col++)
        EXPECT_FALSE(c[static_cast<size_t>(col)].has_data) << col << ": inside the 6 s gap";
    EXPECT_TRUE(c[18].has_data);
    // Nothing to bridge, and nothing outside the range touched.
    std::vector<SeriesColumn> none;
    series_columns_bridge(s.data(), s.size(), 0, 10, 5.0, &none);
    EXPECT_TRUE(none.empty());
}

TEST(SeriesColumns, ColumnOfATimeAndBackAgreeAndOddRangesAreSafe)
{
    struct Case {
        double t, begin, end;
        int columns, column;
    } cases[] = {
        {0, 0, 10, 100, 0},      {9.999, 0, 10, 100, 99}, {10, 0, 10, 100, 100},
        {-0.1, 0, 10, 100, -1},  {5, 5, 5, 100, 0},       {NAN, 0, 10, 100, 0},
        {5, 0, INFINITY, 10, 0}, {5, 0, 10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(series_column_of(c.t, c.begin, c.end, c.columns), c.column)
            << c.t << " in [" << c.begin << "," << c.end << ")";
    for (int col = 0; col < 640; col += 37)
        EXPECT_EQ(series_column_of(series_column_time(col, 3, 36003, 640) + 1e-6, 3, 36003, 640),
                  col);
    EXPECT_TRUE(series_columns(nullptr, 0, 0, 1, 0).empty());
    const auto nan = series({{1, NAN}});
    EXPECT_FALSE(series_columns(nan.data(), 1, 0, 2, 2)[0].has_data);
}

TEST(SeriesColumns, TenHoursOfFixesKeepEveryPeakAtAnyWidth)
{
    // One fix a second for ten hours, one short peak among them: whatever the
    // width, the peak's column shows it (a strip that samples would lose it).
    std::vector<SeriesSample> s(36000);
    for (size_t i = 0; i < s.size(); i++) {
        s[i].time_s = static_cast<double>(i);
        s[i].value = 20;
    }
    s[12345].value = 41.5f;
    for (int width : {97, 300, 1600}) {
        const auto c = series_columns(s.data(), s.size(), 0, 36000, width);
        const int col = series_column_of(12345, 0, 36000, width);
        EXPECT_EQ(c[static_cast<size_t>(col)].highest, 41.5f) << width;
        float lo = 0, hi = 0;
        series_columns_range(c, &lo, &hi);
        EXPECT_EQ(lo, 20);
    }
}

// Speed in m/s one fix a second: 20 m/s, then a stop from 20 to 0 in 4 s
// (0.51 g), a standstill, then 0 to 12 m/s in 2 s (0.61 g).
std::vector<SeriesSample> drive()
{
    std::vector<SeriesSample> s;
    const float v[] = {20, 20, 20, 20, 15, 10, 5, 0, 0, 0, 0, 0, 6, 12, 12, 12};
    for (size_t i = 0; i < sizeof v / sizeof v[0]; i++) {
        SeriesSample x;
        x.time_s = 100 + static_cast<double>(i);
        x.value = v[i];
        s.push_back(x);
    }
    return s;
}

TEST(TrackEvents, BrakingAndAccelerationFromTheSpeedAreOneMarkEach)
{
    const auto s = drive();
    const auto e = track_events_find(s.data(), s.size(), nullptr, 0, TrackEventRules());
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, TrackEventKind::kHardBraking);
    EXPECT_DOUBLE_EQ(e[0].start_s, 103);
    EXPECT_DOUBLE_EQ(e[0].end_s, 107);
    EXPECT_NEAR(e[0].peak, -5 / kStandardGravity, 1e-6);
    EXPECT_EQ(e[1].kind, TrackEventKind::kHardAcceleration);
    EXPECT_DOUBLE_EQ(e[1].start_s, 111);
    EXPECT_NEAR(e[1].peak, 6 / kStandardGravity, 1e-6);
}

TEST(TrackEvents, ThresholdsGapsAndBadFixesDecideWhatIsAMark)
{
    const auto s = drive();
    TrackEventRules high;
    high.g_threshold = 0.55; // above the braking, below the start
    auto e = track_events_find(s.data(), s.size(), nullptr, 0, high);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, TrackEventKind::kHardAcceleration);

    // A fix 10 s after the last at 0 m/s is a gap, not a braking; a speed
    // that changes by 30 m/s in a second is a bad fix, not a car.
    const auto gap = series({{0, 25}, {10, 0}, {11, 0}, {12, 30}, {13, 0}});
    EXPECT_TRUE(track_events_find(gap.data(), gap.size(), nullptr, 0, TrackEventRules()).empty());

    TrackEventRules limit;
    limit.speed_limit_mps = 19;
    e = track_events_find(s.data(), s.size(), nullptr, 0, limit);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, TrackEventKind::kOverSpeed);
    EXPECT_DOUBLE_EQ(e[0].start_s, 100);
    EXPECT_DOUBLE_EQ(e[0].end_s, 103) << "four fixes over the limit are one mark";
}

TEST(TrackEvents, SensorPeaksAreImpactsUnlessTheSpeedExplainsThem)
{
    const auto s = drive();
    // 0.9 g during the braking (already a braking mark), 1.2 g while parked.
    const auto g = series({{104.5, 0.9f}, {109, 0.1f}, {109.5, 1.2f}, {109.6, 1.1f}});
    const auto e = track_events_find(s.data(), s.size(), g.data(), g.size(), TrackEventRules());
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, TrackEventKind::kHardBraking);
    EXPECT_EQ(e[1].kind, TrackEventKind::kImpact);
    EXPECT_DOUBLE_EQ(e[1].start_s, 109.5);
    EXPECT_FLOAT_EQ(e[1].peak, 1.2f);
    EXPECT_EQ(e[2].kind, TrackEventKind::kHardAcceleration);

    EXPECT_EQ(track_event_next(e, 0), 0);
    EXPECT_EQ(track_event_next(e, 103), 1) << "from a mark's own start, the next one";
    EXPECT_EQ(track_event_next(e, 111), -1);
    EXPECT_EQ(track_event_previous(e, 111), 1);
    EXPECT_EQ(track_event_previous(e, 103), -1);
}

TEST(TrackEvents, TheAxisCarryingGravityIsLeftOutOfTheHorizontalG)
{
    // Gravity on y (a camera mounted on its side), a 0.6 g push on x then z.
    const double t[] = {0, 1, 2};
    const float xyz[] = {0, -1, 0, 0.6f, -1, 0, 0, -1.02f, 0.8f};
    const auto h = series_horizontal_g(t, xyz, 3);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_FLOAT_EQ(h[0].value, 0);
    EXPECT_FLOAT_EQ(h[1].value, 0.6f);
    EXPECT_FLOAT_EQ(h[2].value, 0.8f);
    EXPECT_TRUE(series_horizontal_g(t, xyz, 0).empty());
}

} // namespace
