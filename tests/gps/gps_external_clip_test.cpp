// A track from another device matched to a clip: the camera's stamp read as
// the machine's local time through the zone's rules (summer time included),
// the UTC reading preferred where both meet fixes, and the clip's cursor built
// from the fixes within it.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "gps/external_clip.h"
#include "tests/support/phone_track.h"
#include "tests/support/scoped_env.h"

namespace
{

// Microseconds since 1970 of a time of 2024 written as UTC fields.
int64_t At(int month, int day, int hour, int minute)
{
    struct tm fields = {};
    fields.tm_year = 2024 - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return static_cast<int64_t>(timegm(&fields)) * 1000000;
}

class Zone
{
  public:
    explicit Zone(const char* tz) : env_("TZ", tz) { tzset(); }
    ~Zone() { tzset(); }

  private:
    wayloom_test::ScopedEnv env_;
};

const std::string kClip = std::string(WAYLOOM_FIXTURE_DIR) + "/media/no_gps_dated.mp4";

std::string Write(const std::string& name, const std::string& text)
{
    const std::string path = std::string(testing::TempDir()) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

} // namespace

TEST(ExternalClip, TheStampReadAsLocalTimeFollowsTheZonesRules)
{
    const struct {
        const char* tz;
        int64_t stamp, utc;
    } cases[] = {
        {"UTC0", At(3, 9, 14, 30), At(3, 9, 14, 30)},
        // Central Europe: one hour east in winter, two in summer.
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(3, 9, 14, 30), At(3, 9, 13, 30)},
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(7, 1, 14, 30), At(7, 1, 12, 30)},
        // West of Greenwich the other way; half hours kept.
        {"EST5EDT,M3.2.0,M11.1.0", At(1, 15, 23, 0), At(1, 16, 4, 0)},
        {"IST-5:30", At(3, 9, 14, 30), At(3, 9, 9, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        Zone zone(c.tz);
        EXPECT_EQ(external_local_stamp_to_utc(c.stamp), c.utc);
        // The fraction of a second stays as it was.
        EXPECT_EQ(external_local_stamp_to_utc(c.stamp + 250000), c.utc + 250000);
    }
}

TEST(ExternalClip, TheClipsCursorHasTheFixesWithinItOnItsPictureClock)
{
    ExternalTrackFile file;
    std::string error;
    ASSERT_TRUE(external_track_load(
        Write("phone.gpx", wayloom_test::PhoneTrack(wayloom_test::PhoneFormat::kGpx, 14)).c_str(),
        &file, &error))
        << error;
    ExternalClipMatch match;
    std::shared_ptr<TrackCursor> cursor = external_track_clip_cursor(file, kClip.c_str(), &match);
    ASSERT_NE(cursor, nullptr) << match.message;
    EXPECT_FALSE(match.local_time);
    EXPECT_EQ(match.clip_start_utc_us, At(3, 9, 14, 30));
    const auto& fixes = cursor->track.fixes;
    ASSERT_EQ(fixes.size(), 21u);
    for (size_t i = 0; i < fixes.size(); ++i) {
        EXPECT_EQ(fixes[i].time_us, static_cast<int64_t>(i) * 500000);
        EXPECT_EQ(fixes[i].utc_us, At(3, 9, 14, 30) + fixes[i].time_us);
    }
    // The phone's own clock is the camera's here: no offset between them.
    ASSERT_TRUE(cursor->has_clock_offset);
    EXPECT_EQ(cursor->clock_offset_us, 0);
}

TEST(ExternalClip, UtcIsPreferredWhereBothReadingsMeetFixes)
{
    // The phone recorded from 13:29:58 to 14:30:12; the clip's stamp says 14:30.
    std::string text = wayloom_test::PhoneTrack(wayloom_test::PhoneFormat::kCsv, 13);
    const std::string later = wayloom_test::PhoneTrack(wayloom_test::PhoneFormat::kCsv, 14);
    text += later.substr(later.find('\n') + 1);
    ExternalTrackFile file;
    std::string error;
    ASSERT_TRUE(external_track_load(Write("both.csv", text).c_str(), &file, &error)) << error;
    Zone zone("CET-1");
    ExternalClipMatch match;
    ASSERT_NE(external_track_clip_cursor(file, kClip.c_str(), &match), nullptr) << match.message;
    EXPECT_FALSE(match.local_time) << match.message;
    EXPECT_EQ(match.clip_start_utc_us, At(3, 9, 14, 30));
}
