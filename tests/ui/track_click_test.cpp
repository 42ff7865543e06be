// The page's click message is read strictly (it comes from a page), and the
// fix nearest on the ground is found, also across the date line and where a
// degree of longitude is short.
#include <gtest/gtest.h>

#include <vector>

#include "track_click.h"

namespace
{

TEST(TrackClick, OnlyTheClickMessageWithAPlaceInRangeIsRead)
{
    struct Case {
        const char* text;
        bool ok;
        double lng, lat;
    } cases[] = {
        {"trackClick -70.6506 -33.4372", true, -70.6506, -33.4372},
        {"trackClick 180 90", true, 180, 90},
        {"trackClick 116.404 39.915 x", false, 0, 0}, // anything after it
        {"trackClick 181 0", false, 0, 0},
        {"trackClick 0 -90.5", false, 0, 0},
        {"trackClick nan 10", false, 0, 0},
        {"trackClick 10", false, 0, 0},
        {"seek 10 10", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        double lng = 7, lat = 7;
        EXPECT_EQ(ParseTrackClick(c.text, &lng, &lat), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(lng, c.lng) << c.text;
            EXPECT_DOUBLE_EQ(lat, c.lat) << c.text;
        }
    }
    EXPECT_FALSE(ParseTrackClick("trackClick 1 1" + std::string(200, ' '), nullptr, nullptr));
}

GpsFix Fix(double lng, double lat, int64_t t)
{
    GpsFix f;
    f.longitude = lng;
    f.latitude = lat;
    f.time_us = t;
    return f;
}

TEST(TrackClick, TheNearestFixOnTheGround)
{
    // At 60° N a degree of longitude is half a degree of latitude long.
    const std::vector<GpsFix> north = {Fix(10.000, 60.000, 0), Fix(10.018, 60.000, 1),
                                       Fix(10.000, 60.010, 2), Fix(0, 0, 3)};
    struct Case {
        const std::vector<GpsFix>* fixes;
        double lng, lat;
        ptrdiff_t want;
    };
    const std::vector<GpsFix> date_line = {Fix(179.999, 0, 0), Fix(-179.990, 0, 1),
                                           Fix(170.0, 0, 2)};
    const std::vector<GpsFix> none = {Fix(0, 0, 0)};
    const std::vector<GpsFix> empty;
    const Case cases[] = {
        // 0.018° east (1.0 km) beats 0.010° north (1.1 km) here.
        {&north, 10.010, 60.000, 1},    {&north, 10.001, 60.006, 2}, {&north, 9.9, 59.9, 0},
        {&date_line, -179.999, 0.0, 0},                        // 0.002° away round the back
        {&date_line, -179.992, 0.0, 1}, {&none, 0.0, 0.0, -1}, // a fix without a position is none
        {&empty, 1.0, 1.0, -1},
    };
    for (const Case& c : cases) {
        double metres = -1;
        EXPECT_EQ(NearestFix(*c.fixes, c.lng, c.lat, &metres), c.want) << c.lng << "," << c.lat;
        if (c.want >= 0) {
            EXPECT_GE(metres, 0);
        }
    }
    double metres = 0;
    ASSERT_EQ(NearestFix(north, 10.009, 60.000, &metres), 0); // 0.009 vs 0.009: the first
    EXPECT_NEAR(metres, 0.009 * 111195 * 0.5, 3);
}

} // namespace
