// The track cursor: which fix the map's trace gets for a picture (strictly
// within 20 ms, the first in time order, the shift applied), on tables of
// fixes and against a plain scan of a long track; read once at the open.
#include "demuxer.h"
#include "gps_test_util.h"
#include "track_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{

constexpr int64_t kSec = 1000000;
constexpr double kDegLat = 111195.0;

// A fix `north_m` metres north of 10° N 20° E at `time_us`.
GpsFix fix_at(int64_t time_us, double north_m)
{
    GpsFix f;
    f.time_us = time_us;
    f.latitude = 10.0 + north_m / kDegLat;
    f.longitude = 20.0;
    return f;
}

std::shared_ptr<TrackCursor> cursor_of(const std::vector<GpsFix>& fixes)
{
    GpsTrack track;
    track.fixes = fixes;
    return track_cursor_make(std::move(track), nullptr, "", 0);
}

// The metres north of the fix matched at `t_us`, -1 when none.
int matched(const TrackCursor& cursor, int64_t t_us)
{
    TraceFix f;
    if (!track_cursor_trace_fix(cursor, t_us, &f))
        return -1;
    EXPECT_EQ(f.time_us, cursor.track.fixes[f.index].time_us);
    return static_cast<int>(std::lround((f.latitude - 10.0) * kDegLat));
}

} // namespace

TEST(TrackCursorTrace, FirstFixInTimeOrderStrictlyWithin20ms)
{
    // Each fix lies as many metres north as its place in this list.
    const std::vector<GpsFix> track = {
        fix_at(1000000, 0), fix_at(500000, 1), // 1: out of time order
        fix_at(1015000, 2),                    // within 20 ms of 1.0 s but after fix 0
        fix_at(2020000, 3),                    // exactly 20 ms after 2.0 s
        fix_at(2980001, 4),                    // 19 999 us before 3.0 s
        fix_at(500000, 5),                     // same time as fix 1, later in the file
    };
    const std::shared_ptr<TrackCursor> cursor = cursor_of(track);
    ASSERT_NE(cursor, nullptr);
    struct Case {
        int64_t t_us;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {1000000, 0, "exact time"},
        {1014000, 0, "both near: the earlier wins although farther"},
        {1030000, 2, "only the second is within reach"},
        {2000000, -1, "20 000 us away is not within"},
        {3000000, 4, "19 999 us away is"},
        {500000, 1, "equal times: the file's order"},
        {-5000000, -1, "before every fix"},
        {INT64_MAX, -1, "no overflow at the edge"},
        {INT64_MIN, -1, "nor at the other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matched(*cursor, c.t_us), c.expected) << c.why;
    EXPECT_EQ(cursor_of({}), nullptr);
}

TEST(TrackCursorTrace, AgreesWithAScanOfTheFixesOnALongTrack)
{
    // An hour at 10 Hz with jitter and a few repeated times.
    std::vector<GpsFix> fixes;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 36000; i++) {
        int64_t t = int64_t(i) * 100000 + int64_t(next() % 30000) - 15000;
        if (i % 997 == 0 && i)
            t = fixes.back().time_us;
        fixes.push_back(fix_at(t, i));
    }
    const std::shared_ptr<TrackCursor> cursor = cursor_of(fixes);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->track.kept.size(), fixes.size());
    for (int k = 0; k < 2000; k++) {
        const int64_t t = int64_t(next() % 3600000) * 1000;
        int expected = -1;
        for (const GpsFix& f : fixes)
            if (std::llabs(t - f.time_us) < kTraceMatchUs) {
                expected = static_cast<int>(std::lround((f.latitude - 10.0) * kDegLat));
                break;
            }
        ASSERT_EQ(matched(*cursor, t), expected) << t;
    }
}

TEST(TrackCursorTrace, TheShiftIsAppliedOnceForTheTraceAndTheSample)
{
    // A fix a second, 10 m apart, going north.
    std::vector<GpsFix> fixes;
    for (int s = 0; s < 10; ++s)
        fixes.push_back(fix_at(s * kSec, s * 10.0));
    const std::shared_ptr<TrackCursor> cursor = cursor_of(fixes);
    ASSERT_NE(cursor, nullptr);
    struct Case {
        int64_t shift_us, picture_us;
        int trace_m;     // -1: no fix within reach
        double sample_m; // where the line puts the picture
    };
    const Case cases[] = {
        {0, 4 * kSec, 40, 40},
        {7 * kSec / 10, 4 * kSec + 7 * kSec / 10, 40, 40},
        {7 * kSec / 10, 4 * kSec, -1, 33},
        {-kSec, 4 * kSec, 50, 50},
        {7 * kSec / 10, 4 * kSec + 7 * kSec / 10 + 19999, 40, 40.19999},
    };
    for (const Case& c : cases) {
        track_cursor_set_shift(cursor.get(), c.shift_us);
        EXPECT_EQ(track_cursor_shift(*cursor), c.shift_us);
        EXPECT_EQ(matched(*cursor, c.picture_us), c.trace_m) << c.shift_us << " " << c.picture_us;
        const Telemetry m = track_cursor_sample(*cursor, c.picture_us);
        ASSERT_TRUE(m.valid);
        EXPECT_NEAR((m.latitude - 10.0) * kDegLat, c.sample_m, 0.01)
            << c.shift_us << " " << c.picture_us;
    }
    // A copy takes the shift as it stands.
    const TrackCursor copy = *cursor;
    EXPECT_EQ(track_cursor_shift(copy), track_cursor_shift(*cursor));
}

TEST(TrackCursorOpen, ReadOnceAtTheOpenOrKeptWhenGiven)
{
    // Read at the open: the records are the cursor's fixes of the trace.
    DemuxerContext* ctx = nullptr;
    ASSERT_EQ(demuxer_open(&ctx, gps_test::fixture("novatek_1b.mp4").c_str(), nullptr, nullptr), 0);
    ASSERT_NE(ctx->track, nullptr);
    EXPECT_EQ(ctx->track->camera, "layout novatek");
    const std::vector<GpsPoint> points = track_cursor_points(*ctx->track);
    ASSERT_EQ(ctx->gps_point_count, static_cast<int32_t>(points.size()));
    for (int32_t i = 0; i < ctx->gps_point_count; ++i) {
        EXPECT_EQ(ctx->gps_points[i].time_us, points[size_t(i)].time_us) << i;
        EXPECT_EQ(ctx->gps_points[i].latitude, points[size_t(i)].latitude) << i;
    }
    demuxer_close(&ctx);

    // Given one before the open (a trip's probe read it), the open keeps it.
    const std::shared_ptr<TrackCursor> known =
        cursor_of({fix_at(0, 0), fix_at(kSec, 10), fix_at(2 * kSec, 20)});
    ctx = demuxer_alloc();
    ASSERT_NE(ctx, nullptr);
    ctx->track = known;
    ASSERT_EQ(demuxer_open(&ctx, gps_test::fixture("novatek_1b.mp4").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(ctx->track, known);
    EXPECT_EQ(ctx->gps_point_count, 3);
    demuxer_close(&ctx);
}
