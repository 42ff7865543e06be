// The drives list's rows without a display: a day's heading, the marked row,
// both channels and a locked clip, a drive whose start nobody knows (under a
// heading of its own, named by its file), the units, and the cache of each
// clip's figures following the clips it is given.
#include <gtest/gtest.h>

#include <cmath>

#include "drive_rows.h"

namespace
{
// 2024-05-01 08:12:33 by the camera's own clock (counted as if UTC).
constexpr int64_t kStart = 1714551153LL * 1000000;

ClipInfo Clip(const std::string& path, ClipStartSource source, int64_t start_us, double seconds)
{
    ClipInfo c;
    c.path = path;
    c.playable = true;
    c.start_source = source;
    c.start_us = start_us;
    c.duration_s = seconds;
    return c;
}

std::vector<std::string> Texts(const std::vector<DriveRow>& rows)
{
    std::vector<std::string> out;
    for (const DriveRow& r : rows)
        out.push_back((r.heading ? "# " : "") + r.text);
    return out;
}
} // namespace

TEST(DriveRows, DaysChannelsLocksAndADriveWithoutAStart)
{
    std::vector<ClipInfo> clips = {
        Clip("/card/EMER/2024_0501_081233_F.MP4", kStartFromName, kStart, 60),
        Clip("/card/EMER/2024_0501_081233_R.MP4", kStartFromName, kStart, 60),
        Clip("/card/2024_0501_081333_F.MP4", kStartFromName, kStart + 60000000, 90),
        Clip("/card/dashcam.mp4", kStartUnknown, 0, 30),
    };
    std::vector<Trip> trips(2);
    trips[0].clips = {{0, 1}, {2, -1}};
    trips[0].start_us = kStart;
    trips[1].clips = {{3, -1}};
    TripFigures moved;
    moved.has_track = true;
    moved.distance_m = 1500;
    moved.moving_s = 100;
    moved.top_speed_mps = 20;
    std::vector<TripFigures> figures = {moved, TripFigures{}, moved, TripFigures{}};

    EXPECT_EQ(Texts(DriveRows(clips, trips, figures, 0, UnitSystem::kMetric)),
              (std::vector<std::string>{
                  "# 2024-05-01",
                  "\u25b6 08:12:33 \u2013 08:15:03  00:02:30  3.0 km  2 段  前后镜头  锁定 1",
                  "# 时间不明",
                  "    dashcam.mp4  00:00:30  无GPS轨迹  1 段  单镜头",
              }));
    std::vector<DriveRow> rows = DriveRows(clips, trips, figures, 1, UnitSystem::kImperial);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].text,
              "    08:12:33 \u2013 08:15:03  00:02:30  1.9 mi  2 段  前后镜头  锁定 1");
    EXPECT_EQ(rows[1].trip, 0);
    EXPECT_EQ(rows[3].trip, 1);
    EXPECT_EQ(rows[3].text.rfind("\u25b6 ", 0), 0u) << rows[3].text;
    EXPECT_TRUE(rows[2].heading);

    // A trip's figures are its clips' summed; the text in the units asked for.
    const TripFigures trip = TripFiguresOf(trips[0], figures);
    EXPECT_DOUBLE_EQ(trip.distance_m, 3000);
    EXPECT_EQ(FiguresText(trip, UnitSystem::kMetric),
              "3.0 km \u00b7 行驶 00:03:20 \u00b7 最高 72 km/h \u00b7 平均 54 km/h");
    EXPECT_EQ(FiguresText(TripFigures{}, UnitSystem::kImperial), "无GPS轨迹");
}

TEST(DriveRows, TheCacheReadsEachClipOnceAndFollowsTheClips)
{
    auto with_track = [](const std::string& path, int fixes) {
        ClipInfo c;
        c.path = path;
        for (int i = 0; i < fixes; ++i) {
            GpsFix f;
            f.latitude = 45.0 + i * 20.0 / 111195.0; // 20 m a second northward
            f.longitude = 7.0;
            f.time_us = i * 1000000LL;
            gps_fix_add(&c.track, f);
        }
        return c;
    };
    DriveFiguresCache cache;
    std::vector<ClipInfo> clips = {with_track("a", 11)};
    ASSERT_EQ(cache.For(clips).size(), 1u);
    EXPECT_NEAR(cache.For(clips)[0].distance_m, 200, 0.5);
    clips.push_back(with_track("b", 6)); // a later batch of the same scan
    ASSERT_EQ(cache.For(clips).size(), 2u);
    EXPECT_NEAR(cache.For(clips)[1].distance_m, 100, 0.5);
    clips = {with_track("c", 3)}; // another folder
    ASSERT_EQ(cache.For(clips).size(), 1u);
    EXPECT_NEAR(cache.For(clips)[0].distance_m, 40, 0.5);
}
