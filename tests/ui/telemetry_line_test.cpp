// The telemetry line's text for tables of fixes, the track-shift keys, the
// per-camera shift kept in $XDG_CONFIG_HOME/wayloom/cameras.ini, and the
// caption over the picture (time and speed) with its remembered choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

#include "platform/config_key_file.h"
#include "platform/profile.h"
#include "platform/wnd.h"
#include "telemetry_caption.h"
#include "program_files.h"
#include "telemetry_line.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"

namespace
{

// Picture times, fix times, UTC times and shifts are all in microseconds, so a multiple of kSec
// reads as seconds. The text in cameras.ini is in milliseconds instead.
constexpr int64_t kSec = 1000000;
constexpr int64_t kUtc0 = 1709994600LL * kSec; // 2024-03-09T14:30:00Z

// Passed in as the time zone, so the expected texts don't depend on the machine's own zone. It
// ignores its argument and gives an offset in seconds: 14:30:00 UTC becomes 11:30:00 with
// "UTC-03:00".
int64_t ChileSummer(int64_t)
{
    return -3 * 3600;
}

// Fixes every second from 0 to 10 s and from 20 to 30 s, going east at 10 m/s.
TelemetrySource MakeSource(bool utc)
{
    GpsTrack fixes;
    for (int s = 0; s <= 30; ++s) {
        // Seconds 11 to 19 are left out, while 10 and 20 stay as the gap's edges.
        if (s > 10 && s < 20)
            continue;
        GpsSample f;
        f.time_us = s * kSec;
        f.latitude = -33.4372;
        // Ten metres a second, turned into degrees of longitude at this latitude: at s = 10, 100 /
        // (111195 * 0.8346) is about 0.00108 degrees, so the longitude is -70.64952.
        f.longitude = -70.6506 + s * 10 / (111195.0 * 0.8346);
        f.has_utc = utc;
        f.utc_us = kUtc0 + s * kSec;
        // Height is set but speed is not, so the 36 km/h and the heading of 90 degrees in the
        // expected texts have to come from the positions and times of neighbouring fixes.
        f.has_altitude = true;
        f.altitude_m = 545;
        gps_fix_add(&fixes, f);
    }
    TelemetrySource source;
    gps_telemetry_build(fixes, kUtc0 + 86400 * kSec, &source.track);
    return source;
}

} // namespace

TEST(TelemetryLine, TextForThePictureOnScreen)
{
    const TelemetrySource source = MakeSource(true);
    struct Case {
        const char* name;
        int64_t picture_us, shift_us;
        const char* expected;
    };
    // The track is looked up at picture time minus shift: 17 s with a shift of -3 s reads the fix
    // at 20 s, hence 11:30:20. Two seconds past a fix its position is held while the clock runs on
    // (11:30:12 with the longitude of second 10); five seconds past it there is no signal. A shift
    // that isn't zero is shown even then.
    const Case cases[] = {
        {"between two fixes", 5 * kSec + kSec / 2, 0,
         "2024-03-09 11:30:05 UTC-03:00\n36 km/h  90\xC2\xB0 E  33.43720\xC2\xB0S "
         "70.65001\xC2\xB0W  545 m"},
        {"2 s after the last fix before the gap", 12 * kSec, 0,
         "2024-03-09 11:30:12 UTC-03:00\n36 km/h  90\xC2\xB0 E  33.43720\xC2\xB0S "
         "70.64952\xC2\xB0W  545 m"},
        {"in the gap", 15 * kSec, 0, "无GPS信号"},
        {"in the gap, shifted", 15 * kSec, kSec / 2, "无GPS信号  轨迹偏移 +0.5 s"},
        {"shifted into the gap's end", 17 * kSec, -3 * kSec,
         "2024-03-09 11:30:20 UTC-03:00  轨迹偏移 -3.0 s\n36 km/h  90\xC2\xB0 E  33.43720\xC2\xB0S "
         "70.64844\xC2\xB0W  545 m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelemetryLineText(&source, c.picture_us, c.shift_us, ChileSummer), c.expected)
            << c.name;
    // No source at all gives an empty line, not the no-signal text.
    EXPECT_EQ(TelemetryLineText(nullptr, 0, 0, ChileSummer), "");
}

TEST(TelemetryLine, TheCameraClockAndItsOffset)
{
    // No UTC in the track: the camera's own clock, marked as UTC.
    TelemetrySource camera_only = MakeSource(false);
    camera_only.has_video_start = true;
    // The picture at 2 s is then one second before kUtc0, 14:29:59. It stays in UTC although a
    // zone function is passed. The first 24 characters are exactly the clock line with its
    // newline.
    camera_only.video_start_utc_us = kUtc0 - 3 * kSec;
    EXPECT_EQ(TelemetryLineText(&camera_only, 2 * kSec, 0, ChileSummer).substr(0, 24),
              "2024-03-09 14:29:59 UTC\n");

    // Both clocks: the difference when beyond 1 s.
    TelemetrySource both = MakeSource(true);
    both.has_clock_offset = true;
    both.clock_offset_us = 3 * kSec;
    EXPECT_NE(TelemetryLineText(&both, kSec, 0, ChileSummer).find("UTC-03:00  GPS +3.0 s\n"),
              std::string::npos);
    // Exactly one second is still within the tolerance, so the difference is not shown.
    both.clock_offset_us = kSec;
    EXPECT_EQ(TelemetryLineText(&both, kSec, 0, ChileSummer).find("GPS "), std::string::npos);
}

TEST(TelemetryLine, OneFixAndValuesThatAreNotFinite)
{
    // A lone fix has no neighbour to derive speed or heading from, and its own speed and height
    // are not finite, so both must be dropped rather than printed. Without UTC or a camera start
    // there is no clock line either.
    GpsSample f;
    f.latitude = 39.915;
    f.longitude = 116.404;
    f.has_speed = true;
    f.speed_mps = std::numeric_limits<float>::quiet_NaN();
    f.has_altitude = true;
    f.altitude_m = std::numeric_limits<float>::infinity();
    GpsTrack fixes;
    gps_fix_add(&fixes, f);
    TelemetrySource one;
    gps_telemetry_build(fixes, kUtc0, &one.track);
    // Unlike a fix beside a gap, a single fix still gives its position 90 s into the picture.
    const std::string line = TelemetryLineText(&one, 90 * kSec, 0, ChileSummer);
    // The literal is split before E because E is a hex digit and would be read as part of the \xB0
    // escape.
    EXPECT_EQ(line, "39.91500\xC2\xB0N 116.40400\xC2\xB0"
                    "E");
}

// The speed stands at the end of the line's first line while it is not 1x.
TEST(TelemetryLine, ThePlaybackSpeedWhileItIsNotOne)
{
    // The speed goes in before the first newline, after two spaces; with an empty line it stands
    // alone, without the spaces. At 1x the line comes back unchanged.
    struct Case {
        std::string line;
        double speed;
        std::string shown;
    } cases[] = {
        {"2024-03-09 14:30:00 UTC\n50 km/h", 1, "2024-03-09 14:30:00 UTC\n50 km/h"},
        {"2024-03-09 14:30:00 UTC\n50 km/h", 2, "2024-03-09 14:30:00 UTC  播放速度 2×\n50 km/h"},
        {"无GPS信号", 0.25, "无GPS信号  播放速度 0.25×"},
        {"", 8, "播放速度 8×"},
        {"", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelemetryLineWithSpeed(c.line, c.speed), c.shown) << c.speed;
}

TEST(TrackShift, KeysStepAndReset)
{
    struct Case {
        unsigned vk;
        bool shift;
        int64_t from, to;
        bool taken;
    };
    // The bracket keys step by 0.1 s, or by 1 s with Shift, so 0.1 s becomes 1.1 s. VK_OEM_5
    // resets to 0 with or without Shift. At 3600 s a further step leaves the value as it is, yet
    // the key still counts as taken; an unrelated key does not.
    const Case cases[] = {
        {VK_OEM_6, false, 0, kSec / 10, true},
        {VK_OEM_4, false, 0, -kSec / 10, true},
        {VK_OEM_6, true, kSec / 10, 11 * kSec / 10, true},
        {VK_OEM_4, true, 0, -kSec, true},
        {VK_OEM_5, false, 7 * kSec, 0, true},
        {VK_OEM_5, true, -kSec, 0, true},
        {VK_OEM_6, true, 3600 * kSec, 3600 * kSec, true},
        {'A', false, 5, 5, false},
    };
    for (const Case& c : cases) {
        // Starting from c.from lets a key that leaves the output alone pass as "no change", as the
        // 'A' row expects.
        int64_t next = c.from;
        EXPECT_EQ(TrackShiftForKey(c.vk, c.shift, c.from, &next), c.taken) << c.vk;
        EXPECT_EQ(next, c.to) << c.vk << " shift " << c.shift;
    }
}

TEST(TrackShift, RememberedPerCamera)
{
    const wayloom_test::ScratchFolder scratch("cameras");
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    // Set before the first load or save, so that cameras.ini is written under the scratch folder,
    // where the test reads it back directly.
    wayloom_test::ScopedEnv settings("XDG_CONFIG_HOME", dir);
    UseWayloomFiles();
    EXPECT_EQ(LoadCameraShiftUs("Acme DC-1"), 0);
    ASSERT_TRUE(SaveCameraShiftUs("Acme DC-1", 2500000));
    ASSERT_TRUE(SaveCameraShiftUs("layout novatek", -300000));
    EXPECT_EQ(LoadCameraShiftUs("Acme DC-1"), 2500000);
    EXPECT_EQ(LoadCameraShiftUs("layout novatek"), -300000);
    EXPECT_EQ(LoadCameraShiftUs("Other"), 0);
    // A camera without a name has no section to be kept under, so saving is refused.
    EXPECT_FALSE(SaveCameraShiftUs("", 100000));
    std::ifstream in(std::string(dir) + "/wayloom/cameras.ini");
    std::stringstream text;
    text << in.rdbuf();
    // The 2500000 microseconds saved above appear in the file as 2500 milliseconds.
    EXPECT_NE(text.str().find("[Acme DC-1]\ntrack_shift_ms=2500\n"), std::string::npos)
        << text.str();
    // A damaged entry counts as none.
    std::ofstream(std::string(dir) + "/wayloom/cameras.ini")
        << "[Acme DC-1]\ntrack_shift_ms=soon\n";
    // The temporary stream is closed at the end of its statement, so the damaged text is on disk
    // by now. Getting 0 rather than 2500000 also shows that the file is read again on each of
    // these loads.
    EXPECT_EQ(LoadCameraShiftUs("Acme DC-1"), 0);
}

TEST(TelemetryCaption, TimeAndSpeedOfThePicture)
{
    const TelemetrySource source = MakeSource(true);
    struct Case {
        const char* name;
        int64_t picture_us;
        UnitSystem units;
        const char* expected;
    };
    // The clock drops the half second (5.5 s gives :05), and 10 m/s is 36 km/h or 22.4 mph, shown
    // as 22. In the gap the no-signal text replaces both time and speed.
    const Case cases[] = {
        {"between two fixes", 5 * kSec + kSec / 2, UnitSystem::kMetric,
         "2024-03-09 11:30:05 UTC-03:00  36 km/h"},
        {"in mph", 3 * kSec, UnitSystem::kImperial, "2024-03-09 11:30:03 UTC-03:00  22 mph"},
        {"in the gap", 15 * kSec, UnitSystem::kMetric, "无GPS信号"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelemetryCaptionText(&source, c.picture_us, c.units, ChileSummer), c.expected)
            << c.name;
    EXPECT_EQ(TelemetryCaptionText(nullptr, 0, UnitSystem::kMetric, ChileSummer), "");
}

// Full screen shows the caption unless turned off; the window only when
// turned on; each choice is kept across runs.
TEST(TelemetryCaption, ChoiceRemembered)
{
    const wayloom_test::ScratchFolder scratch("caption");
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    wayloom_test::ScopedEnv config("XDG_CONFIG_HOME", dir);
    // The folder and the profile name must both be in place before the first load, which relies on
    // finding nothing saved to show the defaults.
    AfxSetProfileName("wayloom_caption_test");
    CaptionChoice first = LoadCaptionChoice();
    EXPECT_TRUE(first.full_screen);
    EXPECT_FALSE(first.window);
    // Both values are turned away from their defaults, so the second load can't pass by returning
    // defaults again.
    first.full_screen = false;
    first.window = true;
    ASSERT_TRUE(SaveCaptionChoice(first));
    const CaptionChoice again = LoadCaptionChoice();
    EXPECT_FALSE(again.full_screen);
    EXPECT_TRUE(again.window);
}

TEST(TelemetryCaption, FontFollowsTheArea)
{
    // Areas of 0 and 300 both get 12 px, so even an empty area has a usable font size; at 1200 the
    // size has grown to 33.
    EXPECT_EQ(CaptionFontPx(0), 12);
    EXPECT_EQ(CaptionFontPx(300), 12);
    EXPECT_EQ(CaptionFontPx(1200), 33);
}
