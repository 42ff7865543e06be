// Speeds, heights and distances in the user's units: the conversions and
// the rounding at the edges (a value that rounds to 0, the step from metres
// or feet to kilometres or miles).
#include <gtest/gtest.h>

#include "unit_text.h"

TEST(UnitText, SpeedsHeightsAndDistancesInBothSystems)
{
    const UnitSystem m = UnitSystem::kMetric, i = UnitSystem::kImperial;
    struct Case {
        std::string got, want;
    } cases[] = {
        {gps_format_speed(15, m), "54 km/h"},      {gps_format_speed(15, i), "34 mph"},
        {gps_format_speed(26.8224, i), "60 mph"},  {gps_format_speed(-0.1, m), "0 km/h"},
        {gps_format_height(312.4, m), "312 m"},    {gps_format_height(312.4, i), "1025 ft"},
        {gps_format_height(-0.1, i), "0 ft"},      {gps_format_height(-12, m), "-12 m"},
        {gps_format_distance(850, m), "850 m"},    {gps_format_distance(999.4, m), "999 m"},
        {gps_format_distance(1000, m), "1.0 km"},  {gps_format_distance(12345, m), "12.3 km"},
        {gps_format_distance(850, i), "2789 ft"},  {gps_format_distance(1609.344, i), "1.0 mi"},
        {gps_format_distance(12345, i), "7.7 mi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}
