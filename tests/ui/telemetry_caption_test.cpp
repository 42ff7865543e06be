// The caption over the picture: time and speed of the picture on screen in one
// line, in the user's units, and the remembered choice of where it shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "telemetry_caption.h"
#include "tests/support/scoped_env.h"

namespace
{

constexpr int64_t kSec = 1000000;
constexpr int64_t kUtc0 = 1709994600LL * kSec; // 2024-03-09T14:30:00Z

int64_t ChileSummer(int64_t)
{
    return -3 * 3600;
}

// Fixes every second from 0 to 10 s, going east at 10 m/s; with or without UTC.
TelemetrySource MakeSource(bool utc)
{
    GpsTrack fixes;
    for (int s = 0; s <= 10; ++s) {
        GpsSample f;
        f.time_us = s * kSec;
        f.latitude = -33.4372;
        f.longitude = -70.6506 + s * 10 / (111195.0 * 0.8346);
        f.has_utc = utc;
        f.utc_us = kUtc0 + s * kSec;
        gps_fix_add(&fixes, f);
    }
    TelemetrySource source;
    gps_telemetry_build(fixes, kUtc0 + 86400 * kSec, &source.track);
    return source;
}

TEST(TelemetryCaption, TimeAndSpeedOfThePicture)
{
    const TelemetrySource with_utc = MakeSource(true);
    struct Case {
        const char* name;
        int64_t picture_us;
        UnitSystem units;
        const char* expected;
    };
    const Case cases[] = {
        {"between two fixes", 5 * kSec + kSec / 2, UnitSystem::kMetric,
         "2024-03-09 11:30:05 UTC-03:00  36 km/h"},
        {"in mph", 3 * kSec, UnitSystem::kImperial, "2024-03-09 11:30:03 UTC-03:00  22 mph"},
        {"long after the last fix", 60 * kSec, UnitSystem::kMetric, "无GPS信号"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelemetryCaptionText(&with_utc, c.picture_us, c.units, ChileSummer), c.expected)
            << c.name;
    EXPECT_EQ(TelemetryCaptionText(nullptr, 0, UnitSystem::kMetric, ChileSummer), "");
}

// Full screen shows the caption unless turned off; the window only when
// turned on; each choice is kept across runs.
TEST(TelemetryCaption, ChoiceRemembered)
{
    char dir[] = "/tmp/wayloom_caption_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    wayloom_test::ScopedEnv config("XDG_CONFIG_HOME", dir);
    AfxSetProfileName("wayloom_caption_test");
    CaptionChoice first = LoadCaptionChoice();
    EXPECT_TRUE(first.full_screen);
    EXPECT_FALSE(first.window);
    first.full_screen = false;
    first.window = true;
    ASSERT_TRUE(SaveCaptionChoice(first));
    const CaptionChoice again = LoadCaptionChoice();
    EXPECT_FALSE(again.full_screen);
    EXPECT_TRUE(again.window);
    std::system((std::string("rm -rf '") + dir + "'").c_str());
}

TEST(TelemetryCaption, FontFollowsTheArea)
{
    EXPECT_EQ(CaptionFontPx(0), 12);
    EXPECT_EQ(CaptionFontPx(300), 12);
    EXPECT_EQ(CaptionFontPx(1200), 33);
}

} // namespace
