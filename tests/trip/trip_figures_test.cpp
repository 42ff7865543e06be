// Trip figures over made-up tracks: what counts as distance and moving time
// and what does not (a parked stretch, a gap in the fixes, a spike, a
// receiver's speed field gone wild).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "trip/trip_figures.h"

namespace
{
// Metres per degree of latitude on the mean earth sphere of gps_distance_m.
const double kMetresPerDegree = 6371000.0 * M_PI / 180.0;

struct Step {
    double seconds;               // after the fix before
    double metres;                // north of the fix before
    double layout_speed_mps = -1; // the layout's own speed, -1 none
};

GpsTrack TrackOf(const std::vector<Step>& steps)
{
    GpsTrack t;
    double lat = 45.0, time_s = 0;
    for (const Step& s : steps) {
        time_s += s.seconds;
        lat += s.metres / kMetresPerDegree;
        GpsSample f;
        f.latitude = lat;
        f.longitude = 7.0;
        f.time_us = static_cast<int64_t>(std::llround(time_s * 1e6));
        if (s.layout_speed_mps >= 0)
            gps_fix_set_motion(&f, true, s.layout_speed_mps, false, 0);
        gps_fix_add(&t, f);
    }
    return t;
}

// n steps of one second at `mps`.
std::vector<Step> Drive(int n, double mps, double layout = -1)
{
    return std::vector<Step>(n, Step{1.0, mps, layout});
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts)
{
    std::vector<Step> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace

TEST(TripFigures, WhatCountsAsDistanceAndMovingTime)
{
    std::vector<Step> jitter;
    for (int i = 0; i < 20; ++i)
        jitter.push_back({1.0, i % 2 ? 0.6 : -0.6}); // a parked receiver's drift
    std::vector<Step> spiked = Join({{{0, 0}}, Drive(5, 20)});
    spiked.push_back({1.0, 5000});  // away ...
    spiked.push_back({1.0, -4960}); // ... and back: 40 m on from the fix before it
    spiked = Join({spiked, Drive(3, 20)});
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double distance_m, moving_s, top_mps;
    } cases[] = {
        {"a steady drive", Join({{{0, 0}}, Drive(10, 20)}), 200, 10, 20},
        {"a parked stretch between two drives adds nothing",
         Join({{{0, 0}}, Drive(5, 20), jitter, Drive(5, 20)}), 200, 10, 20},
        {"a gap in the fixes adds neither distance nor time",
         Join({{{0, 0}}, Drive(5, 20), {{60, 1500}}, Drive(5, 20)}), 200, 10, 20},
        {"a jump (too fast to drive) adds nothing",
         Join({{{0, 0}}, Drive(5, 20), {{1, 3000}}, Drive(5, 20)}), 200, 10, 20},
        {"a spike is left out; its neighbours join", spiked, 200, 10, 20},
        {"a slower and a faster half", Join({{{0, 0}}, Drive(10, 10), Drive(10, 30)}), 400, 20, 30},
        {"the layout's speed tops the steps", Join({{{0, 0}}, Drive(10, 20, 22)}), 200, 10, 22},
        {"a layout speed beyond driving is not a top speed",
         Join({{{0, 0}}, Drive(4, 20), Drive(1, 20, 500), Drive(5, 20)}), 200, 10, 20},
        {"a layout speed while standing is not a top speed",
         Join({{{0, 0}}, Drive(5, 20), {{1, 0.2, 25}}, Drive(5, 20)}), 200, 10, 20},
        {"one fix", {{0, 0}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TripFigures f = trip_figures(TrackOf(c.steps));
        EXPECT_TRUE(f.has_track);
        EXPECT_NEAR(f.distance_m, c.distance_m, 0.05);
        EXPECT_NEAR(f.moving_s, c.moving_s, 1e-6);
        EXPECT_NEAR(f.top_speed_mps, c.top_mps, 0.01);
        EXPECT_NEAR(f.average_speed_mps(), c.moving_s > 0 ? c.distance_m / c.moving_s : 0, 0.01);
    }
    EXPECT_FALSE(trip_figures(GpsTrack{}).has_track);
    EXPECT_EQ(trip_figures(GpsTrack{}).average_speed_mps(), 0);
}

TEST(TripFigures, ATripSumsItsClipsAndTakesTheTopOfTheTops)
{
    TripFigures a = trip_figures(TrackOf(Join({{{0, 0}}, Drive(10, 10)})));
    TripFigures b = trip_figures(TrackOf(Join({{{0, 0}}, Drive(10, 30)})));
    TripFigures none; // a clip without a track
    TripFigures sum = trip_figures_sum({a, none, b});
    EXPECT_TRUE(sum.has_track);
    EXPECT_NEAR(sum.distance_m, 400, 0.05);
    EXPECT_NEAR(sum.moving_s, 20, 1e-6);
    EXPECT_NEAR(sum.top_speed_mps, 30, 0.01);
    EXPECT_NEAR(sum.average_speed_mps(), 20, 0.01);
    EXPECT_FALSE(trip_figures_sum({none, none}).has_track);
}
