// What the window gives the timeline strip: the series of a clip's cursor
// through its track shift, a trip's clips placed on one clock, and the marks
// with the clips the camera locked.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "timeline_data.h"

namespace
{

// A cursor of `seconds` fixes a second apart at `speed` m/s, the height
// climbing a metre a second; fix 2 is a spike (left out of the trace).
std::shared_ptr<TrackCursor> Cursor(int seconds, float speed)
{
    auto c = std::make_shared<TrackCursor>();
    for (int s = 0; s < seconds; ++s) {
        GpsFix f{};
        f.time_us = int64_t(s) * 1000000;
        c->track.fixes.push_back(f);
        GpsMotion m{};
        m.speed_mps = speed;
        m.altitude_m = 100.0f + s;
        m.has_speed = true;
        m.has_altitude = true;
        c->track.motion.push_back(m);
        if (s != 2)
            c->track.kept.push_back(static_cast<size_t>(s));
    }
    return c;
}

ClipInfo Clip(double duration_s, std::shared_ptr<TrackCursor> cursor, ClipStartSource source,
              int64_t start_us, const char* path = "/card/clip.mp4")
{
    ClipInfo c;
    c.path = path;
    c.duration_s = duration_s;
    c.cursor = std::move(cursor);
    c.start_source = source;
    c.start_us = start_us;
    return c;
}

} // namespace

TEST(TimelineData, AClipsSeriesAreItsTraceThroughTheShift)
{
    auto c = Cursor(10, 12.5f);
    track_cursor_set_shift(c.get(), 1500000); // fixes belong 1.5 s later
    const TimelineData d = TimelineSeriesOf(*c, 20, {});
    EXPECT_EQ(d.begin_s, 0);
    EXPECT_EQ(d.end_s, 20);
    ASSERT_EQ(d.speed_mps.size(), 9u) << "the spike left out";
    EXPECT_DOUBLE_EQ(d.speed_mps[0].time_s, 1.5);
    EXPECT_DOUBLE_EQ(d.speed_mps[2].time_s, 4.5);
    EXPECT_FLOAT_EQ(d.height_m[2].value, 103);
    // Without a duration the last fix ends it.
    EXPECT_DOUBLE_EQ(TimelineSeriesOf(*c, 0, {}).end_s, 10.5);
}

// The sensor's readings become the horizontal G-force on the picture's clock
// (the GPS shift does not move them), and a knock beyond the threshold that
// the speed does not explain is an impact.
TEST(TimelineData, TheAccelerometerGivesTheGBandAndItsImpacts)
{
    auto c = Cursor(10, 10);
    track_cursor_set_shift(c.get(), 2000000);
    for (int i = 0; i < 100; ++i) // 10 Hz, lying still: 1 g on z
        c->accel.push_back({i / 10.0, i == 50 ? 0.6f : 0.03f, 0.04f, 1.0f});
    TimelineData d = TimelineSeriesOf(*c, 10, TimelineHorizontalG(*c));
    ASSERT_EQ(d.g.size(), 100u);
    EXPECT_DOUBLE_EQ(d.g[50].time_s, 5.0);
    EXPECT_NEAR(d.g[50].value, 0.6013f, 1e-3) << "x and y; z carries gravity";
    EXPECT_NEAR(d.g[0].value, 0.05f, 1e-4);
    TimelineFindMarks(&d, TimelineRules{}, {});
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0].kind, TrackEventKind::kImpact);
    EXPECT_DOUBLE_EQ(d.events[0].start_s, 5.0);
    EXPECT_EQ(TimelineMarkText(d.events[0]), "00:00:05  撞击 0.60 g");
    EXPECT_TRUE(TimelineHorizontalG(*Cursor(3, 1)).empty());
}

TEST(TimelineData, ATripsClipsArePlacedByTheirStartsOrAfterTheClipBefore)
{
    const int64_t t0 = 1709994600LL * 1000000;
    struct Case {
        const char* what;
        std::vector<ClipInfo> clips;
        std::vector<double> begins, lengths;
    } cases[] = {
        {"by their starts, a pause between the second and the third",
         {Clip(60, Cursor(60, 10), kStartFromGps, t0),
          Clip(60, Cursor(60, 10), kStartFromGps, t0 + 60000000),
          Clip(30, Cursor(30, 10), kStartFromGps, t0 + 300000000)},
         {0, 60, 300},
         {60, 60, 30}},
        {"a start inside the clip before follows it; unknown starts follow too",
         {Clip(60, Cursor(60, 10), kStartFromName, t0),
          Clip(60, nullptr, kStartFromName, t0 + 30000000), Clip(10, nullptr, kStartUnknown, 0)},
         {0, 60, 120},
         {60, 60, 10}},
        {"no duration: the last fix, else a second",
         {Clip(0, Cursor(20, 10), kStartFromGps, t0), Clip(0, nullptr, kStartUnknown, 0)},
         {0, 19},
         {19, 1}},
    };
    for (const Case& c : cases) {
        Trip trip;
        trip.start_us = t0;
        for (size_t i = 0; i < c.clips.size(); ++i)
            trip.clips.push_back({i, -1});
        const auto spans = TimelineTripSpans(c.clips, trip);
        ASSERT_EQ(spans.size(), c.begins.size()) << c.what;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_DOUBLE_EQ(spans[i].begin_s, c.begins[i]) << c.what << " clip " << i;
            EXPECT_DOUBLE_EQ(spans[i].length_s, c.lengths[i]) << c.what << " clip " << i;
        }
    }
}

TEST(TimelineData, ATripsSeriesLieAtTheirClipsPlacesAndItsMarksSpanTheTrip)
{
    const int64_t t0 = 1709994600LL * 1000000;
    // 20 m/s, then a clip at rest whose first fix comes 3 s after the last
    // one: the step between them is a hard braking (0.68 g) across the join,
    // found on the trip's clock.
    std::vector<ClipInfo> clips = {Clip(10, Cursor(10, 20), kStartFromGps, t0),
                                   Clip(10, Cursor(10, 0), kStartFromGps, t0 + 12000000)};
    Trip trip;
    trip.start_us = t0;
    trip.clips = {{0, -1}, {1, -1}};
    const auto spans = TimelineTripSpans(clips, trip);
    TimelineData d = TimelineSeriesOfTrip(clips, trip, spans);
    EXPECT_DOUBLE_EQ(d.end_s, 22);
    ASSERT_EQ(d.speed_mps.size(), 18u);
    EXPECT_DOUBLE_EQ(d.speed_mps[9].time_s, 12) << "the second clip's first fix";
    TimelineFindMarks(&d, TimelineRules{}, {spans[1]});
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].kind, TrackEventKind::kHardBraking);
    EXPECT_DOUBLE_EQ(d.events[0].start_s, 9);
    EXPECT_EQ(d.events[1].kind, TrackEventKind::kLockedClip);
    EXPECT_DOUBLE_EQ(d.events[1].start_s, 12);
    EXPECT_DOUBLE_EQ(d.events[1].end_s, 22);
    EXPECT_EQ(TimelineMarkText(d.events[0]), "00:00:09  急刹车 0.68 g");

    // A speed limit of 50 km/h marks the first clip's 72 km/h; a threshold
    // above the braking drops it.
    TimelineRules strict;
    strict.g_threshold = 1.0;
    strict.speed_limit_kmh = 50;
    TimelineFindMarks(&d, strict, {});
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0].kind, TrackEventKind::kOverSpeed);
    EXPECT_EQ(TimelineMarkText(d.events[0]), "00:00:00  超速 72 km/h");
    EXPECT_EQ(TimelineMarkText(d.events[0], UnitSystem::kImperial), "00:00:00  超速 45 mph");
}

TEST(TimelineData, TheHoverTextSaysWhatLiesAtThePointer)
{
    TimelineValues v;
    EXPECT_EQ(TimelineHoverText(83.4, v), "00:01:23");
    v.has_speed = v.has_height = v.has_g = true;
    v.speed_mps = 20;
    v.height_m = 545.4f;
    v.g = 0.123f;
    EXPECT_EQ(TimelineHoverText(83.4, v), "00:01:23  72 km/h  545 m  0.12 g");
    EXPECT_EQ(TimelineHoverText(83.4, v, UnitSystem::kImperial),
              "00:01:23  45 mph  1789 ft  0.12 g")
        << "the window's units";
}
