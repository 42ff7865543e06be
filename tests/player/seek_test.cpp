// Seeks land where they were asked to: on a clip with key frames 8 s apart, the
// first picture shown after any seek (absolute or relative, playing or paused) is
// the first one at or after the target, or the last picture when the target lies
// beyond it; a paused seek shows that picture at once and stays paused; the
// elapsed report follows the picture and the sound resumes at the target.
#include "clocks.h"
#include "engine_test_support.h"
#include "player_commands.h"

#include <SDL.h>

#include <cmath>

namespace
{

using Clock = std::chrono::steady_clock;

struct Shown {
    double pts;
    Clock::time_point at;
};
std::mutex shown_mutex;
std::vector<Shown> shown_log;

void record_shown(VideoState*, const QueuedPicture* picture)
{
    std::lock_guard<std::mutex> l(shown_mutex);
    shown_log.push_back({picture->pts, Clock::now()});
}

size_t shown_so_far()
{
    std::lock_guard<std::mutex> l(shown_mutex);
    return shown_log.size();
}

constexpr double FRAME = 0.04; // the pictures of the key-frame clip are 40 ms apart

// The picture shown at position `index` of the log, waited for; pts NAN if none came.
Shown shown_at(size_t index, int ms = 10000)
{
    Shown found{NAN, {}};
    wait_until(
        [&] {
            std::lock_guard<std::mutex> l(shown_mutex);
            if (shown_log.size() <= index)
                return false;
            found = shown_log[index];
            return true;
        },
        ms);
    return found;
}

// The picture a seek commanded after `from` pictures lands on, waited for: the
// first one that does not follow the picture before it by one frame (`frame`
// seconds). Up to two such followers may come first while playing (shown before
// the event loop took the command); pts NAN if none came.
Shown landing_after(size_t from, double frame)
{
    for (size_t i = from; i < from + 3; i++) {
        const Shown s = shown_at(i);
        if (std::isnan(s.pts) || i == 0)
            return s;
        std::lock_guard<std::mutex> l(shown_mutex);
        if (std::fabs(s.pts - (shown_log[i - 1].pts + frame)) > 2e-3)
            return s;
    }
    return Shown{NAN, {}};
}

constexpr double LAST_PICTURE = 9.96;

// A seek to a time, a relative one, one to the key frame at or before a time
// (scrubbing: it shows that key frame), or one picture back.
enum class Kind { absolute, relative, key_frame, previous };

struct SeekCase {
    const char* what;
    bool paused;
    int before_ms; // an absolute seek made first (landing checked too), or -1
    Kind kind;
    int amount;      // milliseconds for absolute and key_frame, seconds for relative
    double expected; // time of the first picture shown afterwards
    const char* file = "h264_aac_gop8s.mp4";
    double frame = FRAME; // seconds between the file's pictures
};

const SeekCase kCases[] = {
    {"forward between key frames while playing", false, -1, Kind::absolute, 5020, 5.04},
    {"forward past the second key frame while playing", false, -1, Kind::absolute, 9000, 9.00},
    {"back while playing", false, 9000, Kind::absolute, 3000, 3.00},
    {"forward while paused", true, -1, Kind::absolute, 6000, 6.00},
    {"beyond the last picture while paused", true, -1, Kind::absolute, 12000, LAST_PICTURE},
    {"right key (+5 s) while paused", true, 2000, Kind::relative, 5, 7.00},
    {"left key (-5 s) while paused", true, 7000, Kind::relative, -5, 2.00},
    {"right key (+5 s) while playing from a landed seek", false, 1000, Kind::relative, 5, 6.00},
    {"key frame at or before the target while paused", true, -1, Kind::key_frame, 9500, 8.00},
    {"key frame while playing", false, 2000, Kind::key_frame, 9900, 8.00},
    {"one picture back while paused", true, 5040, Kind::previous, 0, 5.00},
    {"one picture back over the key frame while paused", true, 8000, Kind::previous, 0, 7.96},
    {"one picture back over a key frame with B-frames", true, 1000, Kind::previous, 0, 0.96,
     "frame_colours.mp4"},
    // Other containers and codecs of the file filter (their pictures' times as
    // the containers keep them: milliseconds in flv).
    {"avi with MPEG-4 pictures while playing", false, -1, Kind::absolute, 1500, 1.52,
     "mpeg4_mp3_25.avi", 0.04},
    {"flv while paused", true, -1, Kind::absolute, 1500, 1.525, "flv1_mp3_30.flv", 1 / 30.0},
    {"3gp while paused", true, -1, Kind::absolute, 1500, 1.5, "h264_aac_30.3gp", 1 / 30.0},
};

class SeekTest : public EngineTest, public ::testing::WithParamInterface<SeekCase>
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Pictures need a real (private Xvfb) display: the dummy driver's 8-bit
        // surface takes no YUV overlay.
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        engine.settings.loop = 0;  // never ends (and is freed) under the test
        engine.settings.stats = 1; // the elapsed reports come with the status line
        engine_seams.picture_shown = record_shown;
        window.video_width = 320;
        window.video_height = 240;
        window.video_area_ready = 1;
        window.play_state = PLAY_STATE_PLAYING;
        std::lock_guard<std::mutex> l(shown_mutex);
        shown_log.clear();
    }

    VideoState* play(const char* file)
    {
        window.set_path(media(file));
        player_start(&window);
        EXPECT_TRUE(wait_until([] { return shown_so_far() > 0; })) << "the first picture is shown";
        return engine.current_playback;
    }

    void seek(const SeekCase& c)
    {
        switch (c.kind) {
        case Kind::absolute:
            player_seek_to(c.amount);
            break;
        case Kind::relative:
            player_seek_by(c.amount);
            break;
        case Kind::key_frame:
            player_seek_key_frame_to(c.amount);
            break;
        case Kind::previous:
            player_step_back();
            break;
        }
    }

    // The elapsed report that follows a landing at `pts`, waited for.
    bool reported_near(double pts)
    {
        return wait_until([&] {
            const auto reports = window.elapsed();
            return !reports.empty() &&
                   std::fabs(reports.back().ms - pts * 1000) <= GetParam().frame * 1000;
        });
    }
};

TEST_P(SeekTest, FirstPictureShownIsTheFirstAtOrAfterTheTarget)
{
    const SeekCase& c = GetParam();
    VideoState* vs = play(c.file);
    ASSERT_NE(vs, nullptr);
    if (c.paused) {
        player_toggle_pause();
        ASSERT_TRUE(wait_until([&] { return vs->paused == 1; }));
    }
    if (c.before_ms >= 0) {
        const size_t from = shown_so_far();
        player_seek_to(c.before_ms);
        const Shown first = landing_after(from, c.frame);
        ASSERT_NEAR(first.pts, c.before_ms / 1000.0, 1e-3) << "the first seek lands exactly";
        ASSERT_TRUE(reported_near(first.pts)) << "and is reported";
    }

    const size_t from = shown_so_far();
    seek(c);
    const Shown first = landing_after(from, c.frame);
    EXPECT_NEAR(first.pts, c.expected, 1e-3) << "the first picture after the seek";
    EXPECT_TRUE(reported_near(first.pts)) << "the elapsed report follows the picture";

    if (c.paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(vs->paused.load(), 1) << "still paused";
        EXPECT_EQ(shown_so_far(), from + 1) << "one picture only";
        EXPECT_NEAR(window.elapsed().back().ms, first.pts * 1000, c.frame * 1000);
        // Playing on goes forward from the landed picture.
        player_toggle_pause();
        const Shown next = shown_at(from + 1);
        if (c.expected < LAST_PICTURE) {
            EXPECT_NEAR(next.pts, first.pts + c.frame, 2e-3);
        }
    } else {
        // The sound resumes at the target, in step with the picture; without the
        // trim it would start at the key frame before it.
        ASSERT_TRUE(wait_until([&] { return shown_so_far() > from + 10; }));
        const double played = std::chrono::duration<double>(Clock::now() - first.at).count();
        const double audio = audio_clock_now(vs);
        EXPECT_GT(audio, first.pts - 0.15);
        EXPECT_LT(audio, first.pts + played + 0.15);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeekTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SeekCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; p++)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
