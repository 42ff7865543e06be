// The trace rules and the telemetry lookup on tables of fixes.
#include "telemetry.h"
#include "telemetry_text.h"
#include "track_rules.h"
#include "video_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Small tables of fixes, laid out in metres and seconds around 10 N 20 E, are run through the
// trace rules and the telemetry lookup and compared with values worked out by hand. Samples become
// a track through track_of; the roles and the usable UTC flags are found from its fixes first,
// because gps_fix_motion takes both. The lookup tests pass the track to gps_telemetry_build and
// then ask gps_telemetry_at for single moments. The tests at the end need no track: they read
// times from text and format values for display.
constexpr int64_t kSec = 1000000;
// 2024-03-09T14:30:00Z
constexpr int64_t kUtc0 = 1709994600LL * kSec;
// The present is a fixed argument, so a UTC counts as being in the future no matter when the tests
// run.
constexpr int64_t kNow = 1767225600LL * kSec; // 2026-01-01
// Metres per degree of latitude, near enough for building tables.
constexpr double kDegLat = 111195.0;

// A degree of longitude shrinks with the cosine of the latitude, to about 109506 m at 10 degrees,
// hence the second divisor. Times are rounded, not cut, so that 5.001 s can't lose a microsecond
// to the floating-point product.
GpsSample fix(double t_s, double north_m, double east_m = 0)
{
    GpsSample f;
    f.time_us = static_cast<int64_t>(std::llround(t_s * kSec));
    f.latitude = 10.0 + north_m / kDegLat;
    f.longitude = 20.0 + east_m / (kDegLat * std::cos(10.0 * 3.14159265358979 / 180.0));
    return f;
}

// Works on a copy, so the sample passed in stays without UTC.
GpsSample with_utc(GpsSample f, int64_t utc)
{
    f.has_utc = true;
    f.utc_us = utc;
    return f;
}

// Fix i lies i * dt_s * speed_mps metres north, and its UTC runs in step with its time.
// straight(4, 10) gives 0, 10, 20 and 30 m at 0 to 3 s.
std::vector<GpsSample> straight(int n, double speed_mps, double dt_s = 1.0)
{
    std::vector<GpsSample> out;
    for (int i = 0; i < n; ++i)
        out.push_back(with_utc(fix(i * dt_s, i * dt_s * speed_mps),
                               kUtc0 + i * static_cast<int64_t>(dt_s * kSec)));
    return out;
}

// The track of these fixes, each with its motion.
GpsTrack track_of(const std::vector<GpsSample>& samples)
{
    GpsTrack t;
    for (const GpsSample& f : samples)
        gps_fix_add(&t, f);
    return t;
}

std::vector<GpsFix> fixes_of(const std::vector<GpsSample>& samples)
{
    return track_of(samples).fixes;
}

const char* role_text(TraceRole r)
{
    return r == TraceRole::kContinue ? "-" : r == TraceRole::kNewPiece ? "N" : "S";
}

// One letter per fix, so comparing the strings also compares the number of roles.
std::string roles_text(const std::vector<TraceRole>& roles)
{
    std::string s;
    for (TraceRole r : roles)
        s += role_text(r);
    return s;
}

struct RolesCase {
    const char* name;
    std::vector<GpsSample> fixes;
    const char* roles; // N new piece, - continues, S spike
};

} // namespace

TEST(TraceRules, GapsJumpsAndSpikes)
{
    // A spike is only known by the fix after it: in "a spike away and back" the fix at 3 s is 20 m
    // from the one at 1 s, so the trace goes on past the 5000 m. As the last fix the same jump has
    // no return and starts a new piece. With equal times there is no speed to judge, and the
    // distance decides: 5 m continues, 50 m does not.
    const RolesCase cases[] = {
        {"empty", {}, ""},
        {"one fix", {fix(0, 0)}, "N"},
        {"steady 20 m/s", straight(5, 20), "N----"},
        {"5 s apart is no gap", {fix(0, 0), fix(5, 50)}, "N-"},
        {"5.001 s apart is a gap", {fix(0, 0), fix(5.001, 50)}, "NN"},
        {"gap in the middle", {fix(0, 0), fix(1, 10), fix(8, 80), fix(9, 90)}, "N-N-"},
        {"83 m in 1 s is 300 km/h", {fix(0, 0), fix(1, 83), fix(2, 166)}, "N--"},
        {"a jump of 1 km that stays", {fix(0, 0), fix(1, 10), fix(2, 1010), fix(3, 1020)}, "N-N-"},
        {"a spike away and back",
         {fix(0, 0), fix(1, 10), fix(2, 5000), fix(3, 30), fix(4, 40)},
         "N-S--"},
        {"a spike as the last fix is a jump", {fix(0, 0), fix(1, 10), fix(2, 5000)}, "N-N"},
        {"two spikes apart",
         {fix(0, 0), fix(1, 900), fix(2, 20), fix(3, -900, 50), fix(4, 40)},
         "NS-S-"},
        {"same time, 5 m apart", {fix(0, 0), fix(0, 5), fix(1, 15)}, "N--"},
        {"same time, 50 m apart", {fix(0, 0), fix(0, 50), fix(1, 60)}, "NN-"},
        {"the first fix jumps, then stays away", {fix(0, 0), fix(1, 4000), fix(2, 4010)}, "NN-"},
    };
    for (const RolesCase& c : cases)
        EXPECT_EQ(roles_text(gps_trace_roles(fixes_of(c.fixes))), c.roles) << c.name;
}

TEST(TraceRules, NonsenseTimesAreNotUsable)
{
    struct Case {
        const char* name;
        std::vector<int64_t> utc; // -1: no UTC
        std::vector<bool> usable;
    };
    const int64_t y1999 = 915148800LL * kSec; // 1999-01-01
    // Only the fix that steps back is refused: after +2 s the +1 s is not usable, but +3 s is
    // again. A refused time at the start, such as 1999, does not spoil those after it.
    const Case cases[] = {
        {"in order", {kUtc0, kUtc0 + kSec, kUtc0 + 2 * kSec}, {true, true, true}},
        {"before 2000", {y1999, kUtc0, kUtc0 + kSec}, {false, true, true}},
        {"the receiver's 1980 default", {315964800LL * kSec, kUtc0}, {false, true}},
        {"a year in the future", {kUtc0, kNow + 365 * 86400LL * kSec}, {true, false}},
        {"going backwards",
         {kUtc0, kUtc0 + 2 * kSec, kUtc0 + kSec, kUtc0 + 3 * kSec},
         {true, true, false, true}},
        {"none", {-1, -1}, {false, false}},
    };
    for (const Case& c : cases) {
        std::vector<GpsFix> fixes;
        for (size_t i = 0; i < c.utc.size(); ++i) {
            // Time and position advance evenly by 1 s and 1 m, which leaves the UTC as the only
            // difference between the cases.
            GpsSample f = fix(static_cast<double>(i), static_cast<double>(i));
            if (c.utc[i] >= 0)
                f = with_utc(f, c.utc[i]);
            fixes.push_back(f);
        }
        EXPECT_EQ(gps_usable_utc(fixes, kNow), c.usable) << c.name;
    }
}

TEST(TraceRules, SpeedFromTheLayoutOrFromTheFixesAround)
{
    // 10 m/s north; the middle fix's layout speed is kept as it is.
    std::vector<GpsSample> samples = straight(5, 10);
    samples[2].has_speed = true;
    samples[2].speed_mps = 3.0f;
    const GpsTrack track = track_of(samples);
    const auto roles = gps_trace_roles(track.fixes);
    const auto usable = gps_usable_utc(track.fixes, kNow);
    const auto m = gps_fix_motion(track, roles, usable);
    ASSERT_EQ(m.size(), 5u);
    // The neighbours of fix 2 still get 10 m/s, because they are measured from positions and not
    // from its 3 m/s. Fix 1, for example, spans 0 m to 20 m in 2 s.
    for (size_t i : {0u, 1u, 3u, 4u}) {
        ASSERT_TRUE(m[i].has_speed) << i;
        EXPECT_NEAR(m[i].speed_mps, 10.0, 0.05) << i;
        ASSERT_TRUE(m[i].has_course) << i;
        EXPECT_NEAR(m[i].course_deg, 0.0, 0.1) << i;
    }
    EXPECT_DOUBLE_EQ(m[2].speed_mps, 3.0);

    // Smoothed over three fixes: 0 m, 10 m, 30 m gives 15 m/s at the middle.
    const GpsTrack uneven = track_of({fix(0, 0), fix(1, 10), fix(2, 30)});
    const auto mu =
        gps_fix_motion(uneven, gps_trace_roles(uneven.fixes), gps_usable_utc(uneven.fixes, kNow));
    // The first and last fix have a neighbour on one side only: 10 m in 1 s here, and 20 m in 1 s
    // at the end.
    EXPECT_NEAR(mu[0].speed_mps, 10.0, 0.05);
    EXPECT_NEAR(mu[1].speed_mps, 15.0, 0.05);
    EXPECT_NEAR(mu[2].speed_mps, 20.0, 0.05);

    // Not across a gap, not from a spike, not from a fix with nonsense UTC.
    const GpsTrack broken = track_of({fix(0, 0), fix(1, 10), fix(2, 9000), fix(3, 30), fix(10, 100),
                                      with_utc(fix(11, 110), 915148800LL * kSec), fix(12, 130)});
    const auto rb = gps_trace_roles(broken.fixes);
    // The fix with the 1999 UTC still continues the trace; its time only shuts it out of the
    // motion below.
    EXPECT_EQ(roles_text(rb), "N-S-N--");
    // gps_usable_utc also gives false for a fix that has no UTC at all, yet such fixes do get a
    // speed here. Only one that carries a UTC and had it refused is passed over.
    const auto mb = gps_fix_motion(broken, rb, gps_usable_utc(broken.fixes, kNow));
    EXPECT_NEAR(mb[1].speed_mps, 10.0, 0.05); // 0 m .. 30 m over 3 s, the spike skipped
    EXPECT_NEAR(mb[3].speed_mps, 10.0, 0.05); // 10 m .. 30 m over 2 s; not to the fix after the gap
    EXPECT_FALSE(mb[2].has_speed);
    EXPECT_FALSE(mb[5].has_speed);
    EXPECT_NEAR(mb[4].speed_mps, 15.0, 0.05); // 100 m .. 130 m, past the bad-time fix
    EXPECT_NEAR(mb[6].speed_mps, 15.0, 0.05);

    // Standing still: a speed of 0 and no course.
    const GpsTrack still = track_of({fix(0, 0), fix(1, 0), fix(2, 0)});
    const auto ms =
        gps_fix_motion(still, gps_trace_roles(still.fixes), gps_usable_utc(still.fixes, kNow));
    EXPECT_TRUE(ms[1].has_speed);
    EXPECT_EQ(ms[1].speed_mps, 0.0);
    // Two equal positions have no direction between them, so the course is absent while the speed
    // is a real 0.
    EXPECT_FALSE(ms[1].has_course);
}

TEST(Telemetry, InterpolatedBetweenTheFixesAroundThePicture)
{
    std::vector<GpsSample> fixes = straight(4, 10); // 0, 10, 20, 30 m north at 0..3 s
    // Only fixes 1 and 2 have an altitude, so it is expected between those two and nowhere else.
    fixes[1].has_altitude = true;
    fixes[1].altitude_m = 100;
    fixes[2].has_altitude = true;
    fixes[2].altitude_m = 110;
    TelemetryTrack track;
    gps_telemetry_build(track_of(fixes), kNow, &track);

    struct Case {
        double t_s;
        bool valid;
        double north_m;
        size_t fix_index;
        bool has_altitude;
        double altitude_m;
    };
    // A picture up to and including 2 s outside the track takes the end fix, so -2.0 and 5.0 are
    // valid and 5.001 is not. At 1.25 s a quarter of the way gives 12.5 m and 102.5 m of altitude.
    // At 1.5 s both fixes are equally near and the earlier one is named.
    const Case cases[] = {
        {-2.5, false, 0, 0, false, 0},  {-2.0, true, 0, 0, false, 0},
        {0.0, true, 0, 0, false, 0},    {1.25, true, 12.5, 1, true, 102.5},
        {1.5, true, 15, 1, true, 105},  {1.75, true, 17.5, 2, true, 107.5},
        {3.0, true, 30, 3, false, 0},   {5.0, true, 30, 3, false, 0},
        {5.001, false, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        const Telemetry m =
            gps_telemetry_at(track, static_cast<int64_t>(std::llround(c.t_s * kSec)));
        ASSERT_EQ(m.valid, c.valid) << c.t_s;
        if (!c.valid)
            continue;
        EXPECT_NEAR((m.latitude - 10.0) * kDegLat, c.north_m, 0.01) << c.t_s;
        EXPECT_EQ(m.fix_index, c.fix_index) << c.t_s;
        EXPECT_EQ(m.has_altitude, c.has_altitude) << c.t_s;
        if (c.has_altitude) {
            EXPECT_NEAR(m.altitude_m, c.altitude_m, 1e-9) << c.t_s;
        }
        ASSERT_TRUE(m.has_speed);
        EXPECT_NEAR(m.speed_mps, 10.0, 0.05);
        ASSERT_TRUE(m.has_utc);
        // The UTC follows the picture's time even where the position is held: at -2.0 s the place
        // is that of fix 0 but the clock reads 2 s earlier.
        EXPECT_EQ(m.utc_us, kUtc0 + static_cast<int64_t>(std::llround(c.t_s * kSec)));
    }
}

TEST(Telemetry, GapsSpikesOneFixAndNonFiniteValues)
{
    // Across a gap (2 s .. 9 s) nothing is interpolated: the nearer fix alone,
    // and nothing in the middle, more than 2 s from both.
    TelemetryTrack gap;
    gps_telemetry_build(track_of({fix(0, 0), fix(2, 20), fix(9, 90), fix(10, 100)}), kNow, &gap);
    // Interpolation would give 30 m here; the fix at 2 s alone gives 20.
    EXPECT_NEAR((gps_telemetry_at(gap, 3 * kSec).latitude - 10) * kDegLat, 20, 0.01);
    EXPECT_FALSE(gps_telemetry_at(gap, 5 * kSec + kSec / 2).valid);
    // Exactly 2 s before the fix at 9 s, which is still within reach.
    EXPECT_NEAR((gps_telemetry_at(gap, 7 * kSec).latitude - 10) * kDegLat, 90, 0.01);

    // A spike is never matched.
    TelemetryTrack spike;
    gps_telemetry_build(track_of({fix(0, 0), fix(1, 10), fix(2, 8000), fix(3, 30)}), kNow, &spike);
    const Telemetry s = gps_telemetry_at(spike, 2 * kSec);
    // Fix numbers keep counting the spike, so 2 is its own number. The place comes from the fixes
    // at 1 s and 3 s, halfway between 10 m and 30 m.
    EXPECT_NE(s.fix_index, 2u);
    EXPECT_NEAR((s.latitude - 10) * kDegLat, 20, 0.01);

    // One fix: shown at every time, without speed.
    TelemetryTrack one;
    GpsSample only = fix(0, 0);
    // The layout's speed is set on purpose: a lone fix must not show even that. The 2 s reach does
    // not apply to it either, as the lookup at 600 s shows.
    only.has_speed = true;
    only.speed_mps = 5;
    gps_telemetry_build(track_of({only}), kNow, &one);
    const Telemetry o = gps_telemetry_at(one, 600 * kSec);
    EXPECT_TRUE(o.valid);
    EXPECT_FALSE(o.has_speed);

    // Values that are not finite never come out.
    std::vector<GpsSample> bad = {fix(0, 0), fix(1, 10)};
    bad[0].has_speed = bad[1].has_speed = true;
    bad[0].speed_mps = std::numeric_limits<float>::infinity();
    bad[1].speed_mps = std::numeric_limits<float>::quiet_NaN();
    bad[0].has_altitude = bad[1].has_altitude = true;
    bad[0].altitude_m = std::numeric_limits<float>::quiet_NaN();
    bad[1].altitude_m = 3;
    bad[1].has_course = true;
    bad[1].course_deg = std::numeric_limits<float>::infinity();
    TelemetryTrack nf;
    gps_telemetry_build(track_of(bad), kNow, &nf);
    // The middle time matters because blending a NaN altitude with 3 would give NaN again.
    for (int64_t t : {int64_t(0), kSec / 2, kSec}) {
        const Telemetry m = gps_telemetry_at(nf, t);
        ASSERT_TRUE(m.valid);
        EXPECT_TRUE(std::isfinite(m.latitude) && std::isfinite(m.longitude));
        // A value may be missing, but once its flag is set it has to be finite.
        EXPECT_TRUE(!m.has_speed || std::isfinite(m.speed_mps)) << t;
        EXPECT_TRUE(!m.has_course || std::isfinite(m.course_deg)) << t;
        EXPECT_TRUE(!m.has_altitude || std::isfinite(m.altitude_m)) << t;
    }
}

TEST(Telemetry, ShiftMovesWhichFixAPictureMatches)
{
    TelemetryTrack track;
    gps_telemetry_build(track_of(straight(10, 10)), kNow, &track);
    struct Case {
        int64_t shift_us;
        size_t fix_index;
    };
    // The picture at 4.0 s; with the track shifted by +1.0 s it shows the fix
    // of 3.0 s, by -0.4 s the fix nearest 4.4 s.
    const Case cases[] = {
        {0, 4}, {kSec, 3}, {-kSec, 5}, {kSec / 10 * 4, 4}, {-kSec / 10 * 6, 5}, {3 * kSec, 1}};
    // The shift is subtracted from the picture's time before the lookup: +0.4 s looks at 3.6 s and
    // finds fix 4, -0.6 s looks at 4.6 s and finds fix 5.
    for (const Case& c : cases)
        EXPECT_EQ(gps_telemetry_at(track, 4 * kSec, c.shift_us).fix_index, c.fix_index)
            << c.shift_us;
    // Position follows the same rule: 4.0 s less 0.5 s is 3.5 s, at 10 m/s 35 m.
    EXPECT_NEAR((gps_telemetry_at(track, 4 * kSec, kSec / 2).latitude - 10) * kDegLat, 35, 0.01);
}

TEST(Telemetry, ClockOffsetIsTheMedianOverTrustedFixes)
{
    std::vector<GpsSample> fixes = straight(5, 10);
    for (GpsSample& f : fixes)
        f.utc_us = f.utc_us + 3 * kSec;   // the GPS is 3 s ahead of the camera's clock
    fixes[4].utc_us = 915148800LL * kSec; // nonsense, left out
    TelemetryTrack track;
    gps_telemetry_build(track_of(fixes), kNow, &track);
    int64_t offset = 0;
    ASSERT_TRUE(gps_clock_offset(track, kUtc0, &offset));
    // Each fix gives its UTC less the start and its own time, so fix 1 yields (1 + 3) - 1 = 3 s.
    // The sign is positive when the GPS is ahead.
    EXPECT_EQ(offset, 3 * kSec);
    TelemetryTrack none;
    gps_telemetry_build(track_of({fix(0, 0)}), kNow, &none);
    // Without a single UTC there is nothing to compare, and the call reports failure.
    EXPECT_FALSE(gps_clock_offset(none, kUtc0, &offset));
}

TEST(VideoStart, TimeStampsInFileNames)
{
    struct Case {
        const char* name;
        bool found;
        int64_t utc_us;
    };
    // The digits count as a time only if they form a real date, whatever separators stand between
    // them. A name carries no zone, so its time comes out as if it were UTC.
    const Case cases[] = {
        {"/x/2024_0309_143000_001.MP4", true, kUtc0},
        {"20240309143000_0012.mp4", true, kUtc0},
        {"pitta_20240309_143000_NF.mp4", true, kUtc0},
        {"FILE240309-143000F.MOV", true, kUtc0},
        {"2024-03-09 14.30.00.mp4", true, kUtc0},
        {"/2024_0309_143000/clip.mp4", false, 0}, // only the base name counts
        {"IMG_0001.MP4", false, 0},
        {"2024_1309_143000.mp4", false, 0}, // month 13
        {"20230229_120000.mp4", false, 0},  // no 29 February in 2023
        {"20240431_120000.mp4", false, 0},  // nor an April 31st
        {"12345678901234567890.mp4", false, 0},
    };
    for (const Case& c : cases) {
        int64_t t = 0;
        EXPECT_EQ(gps_time_from_file_name(c.name, &t), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(t, c.utc_us) << c.name;
        }
    }
    int64_t t = 0;
    ASSERT_TRUE(gps_parse_iso8601("2024-03-09T14:30:00.250000Z", &t));
    EXPECT_EQ(t, kUtc0 + kSec / 4);
    // Another zone is refused, not converted; only the form ending in Z is read here.
    EXPECT_FALSE(gps_parse_iso8601("2024-03-09T14:30:00+02:00", &t));
    EXPECT_FALSE(gps_parse_iso8601("yesterday", &t));
}

TEST(TelemetryText, CompassCoordinatesClockAndShift)
{
    // Each point covers 45 degrees centred on its direction, and the lower edge belongs to it:
    // 22.4 is still N, 22.5 is NE. Angles wrap, so -45 counts as 315.
    const std::pair<double, const char*> compass[] = {
        {0, "N"},     {22.4, "N"},
        {22.5, "NE"}, {90, "E"},
        {181, "S"},   {270, "W"},
        {337.6, "N"}, {359.9, "N"},
        {-45, "NW"},  {std::numeric_limits<double>::quiet_NaN(), ""}};
    for (const auto& c : compass)
        EXPECT_STREQ(gps_compass_point(c.first), c.second) << c.first;
    // The sign turns into the letter and the number is rounded to five decimals.
    EXPECT_EQ(gps_format_latitude(-33.4372), "33.43720\xC2\xB0"
                                             "S");
    EXPECT_EQ(gps_format_longitude(-70.650600001), "70.65060\xC2\xB0"
                                                   "W");
    EXPECT_EQ(gps_format_latitude(1.000004), "1.00000\xC2\xB0"
                                             "N");
    // The literal has to be split before the E, which is a hex digit and would otherwise be taken
    // into the escape.
    EXPECT_EQ(gps_format_longitude(116.404), "116.40400\xC2\xB0"
                                             "E");
    EXPECT_EQ(gps_format_latitude(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(gps_format_clock(kUtc0, true, -3 * 3600), "2024-03-09 11:30:00 UTC-03:00");
    // The fraction of a second is cut, not rounded up: 14:30:00.999999 plus 5:30 shows 20:00:00.
    EXPECT_EQ(gps_format_clock(kUtc0 + 999999, true, 5 * 3600 + 1800),
              "2024-03-09 20:00:00 UTC+05:30");
    // With the flag false the offset of 7200 s is ignored and plain UTC is shown.
    EXPECT_EQ(gps_format_clock(kUtc0, false, 7200), "2024-03-09 14:30:00 UTC");
    EXPECT_EQ(gps_format_shift(3 * kSec), "+3.0 s");
    EXPECT_EQ(gps_format_shift(-kSec * 4 / 10), "-0.4 s");
    EXPECT_EQ(gps_format_shift(0), "+0.0 s");
    // -0.03 s rounds to zero at one decimal and must not appear as "-0.0 s".
    EXPECT_EQ(gps_format_shift(-30000), "+0.0 s");
}
