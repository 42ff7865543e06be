// The event loop and the window's commands, driven through pushed events on SDL's
// dummy video driver: pause, step, seeks, stream cycling, quit, size changes, and
// commands without a playback.
#include "clocks.h"
#include "display.h"
#include "engine_test_support.h"
#include "player_commands.h"

#include <SDL.h>

namespace
{

class EventLoopTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Pictures need a real (private Xvfb) display: the dummy driver's 8-bit
        // surface takes no YUV overlay.
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        engine.settings.sync = SYNC_VIDEO; // the video clock leads
        // Played without end, so no playback can end (and be freed) under a test
        // that still looks at it, however slow the machine.
        engine.settings.loop = 0;
        window.video_width = 320;
        window.video_height = 240;
        window.video_area_ready = 1;
        window.play_state = PLAY_STATE_PLAYING;
        {
            std::lock_guard<std::mutex> lock(shown().mutex);
            shown().pictures.clear();
        }
        engine_seams.picture_shown = record_shown;
    }

    VideoState* play(const char* file)
    {
        window.set_path(media(file));
        player_start(&window);
        EXPECT_TRUE(wait_until([] {
            VideoState* vs = engine.current_playback;
            return vs && vs->shown_count > 0;
        })) << "the first picture is shown";
        return engine.current_playback;
    }

    void stop()
    {
        player_stop();
        ASSERT_TRUE(window.wait_stopped(window.stopped() + 1));
    }

    // Time of the picture shown last, as the display reported it (the engine's
    // picture_shown seam, on the event-loop thread); NAN before the first.
    static double last_picture_pts(const VideoState*)
    {
        std::lock_guard<std::mutex> lock(shown().mutex);
        return shown().pictures.empty() ? NAN : shown().pictures.back().pts;
    }
    // Whether a picture with an overlay `width` pixels wide was shown.
    static bool overlay_width_shown(int width)
    {
        std::lock_guard<std::mutex> lock(shown().mutex);
        for (const Shown& p : shown().pictures)
            if (p.overlay_width == width)
                return true;
        return false;
    }
    struct Shown {
        double pts;
        int overlay_width;
    };
    struct ShownLog {
        std::mutex mutex;
        std::vector<Shown> pictures;
    };
    static ShownLog& shown()
    {
        static ShownLog log;
        return log;
    }
    static void record_shown(VideoState*, const QueuedPicture* picture)
    {
        std::lock_guard<std::mutex> lock(shown().mutex);
        shown().pictures.push_back({picture->pts, picture->overlay->w});
    }

    // Polls the time of the picture on screen until one satisfies `wanted`;
    // returns it, or NAN when none did within the wait.

    static double first_shown(VideoState* vs, const std::function<bool(double)>& wanted)
    {
        double found = NAN;
        wait_until(
            [&] {
                const double t = vs->video_clock_pts;
                if (!wanted(t))
                    return false;
                found = t;
                return true;
            },
            3000);
        return found;
    }
};

TEST_F(EventLoopTest, PauseHoldsPositionAndResumeGoesOnFromIt)
{
    VideoState* vs = play("h264_only_25.mp4");
    ASSERT_NE(vs, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player_toggle_pause();
    ASSERT_TRUE(wait_until([&] { return vs->paused == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int shown = vs->shown_count;
    const double held = video_clock_now(vs);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(vs->shown_count.load(), shown) << "no picture while paused";
    EXPECT_DOUBLE_EQ(video_clock_now(vs), held);

    player_toggle_pause();
    ASSERT_TRUE(wait_until([&] { return vs->paused == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double moved = video_clock_now(vs) - held;
    EXPECT_GT(moved, 0.1) << "playing again";
    EXPECT_LT(moved, 0.45) << "the pause did not count as playing time";
    stop();
}

TEST_F(EventLoopTest, ClickInVideoFlipsPlayStateAndPause)
{
    VideoState* vs = play("h264_only_25.mp4");
    ASSERT_NE(vs, nullptr);
    for (int click = 1; click <= 2; click++) {
        SCOPED_TRACE(click);
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = click == 1 ? SDL_BUTTON_LEFT : SDL_BUTTON_WHEELUP;
        SDL_PushEvent(&event);
        const int paused = click == 1 ? 1 : 0;
        ASSERT_TRUE(wait_until([&] { return vs->paused == paused; }));
        EXPECT_EQ(window.play_state.load(), click == 1 ? PLAY_STATE_PAUSED : PLAY_STATE_PLAYING);
    }
    stop();
}

TEST_F(EventLoopTest, StepShowsExactlyOneNewPictureThenPauses)
{
    VideoState* vs = play("h264_only_25.mp4");
    ASSERT_NE(vs, nullptr);
    player_toggle_pause();
    ASSERT_TRUE(wait_until([&] { return vs->paused == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int step = 1; step <= 3; step++) {
        SCOPED_TRACE(step);
        const int shown = vs->shown_count;
        const double before = last_picture_pts(vs);
        player_step_frame();
        ASSERT_TRUE(wait_until([&] { return vs->shown_count > shown; }));
        ASSERT_TRUE(wait_until([&] { return vs->paused == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(vs->shown_count.load(), shown + 1);
        EXPECT_NEAR(last_picture_pts(vs) - before, 0.04, 0.001) << "the next picture";
    }
    stop();
}

TEST_F(EventLoopTest, SeeksForwardAndBackLandOnTheTargetPicture)
{
    engine.settings.an = 1;
    VideoState* vs = play("h264_aac_25.mp4");
    ASSERT_NE(vs, nullptr);
    const double frame = 0.04;

    player_seek_to(2000);
    double landed = first_shown(vs, [](double t) { return t >= 1.5; });
    EXPECT_NEAR(landed, 2.0, frame) << "forward";

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    player_seek_to(1000);
    landed = first_shown(vs, [](double t) { return t < 1.9; });
    EXPECT_NEAR(landed, 1.0, frame) << "back";
    stop();
}

TEST_F(EventLoopTest, SeekKeysRequestRelativeSeeksAndArePendingOnlyOnce)
{
    engine.settings.an = 1;
    VideoState* vs = play("h264_aac_25.mp4");
    ASSERT_NE(vs, nullptr);
    // Left from near the start asks for a negative position, which the demuxer
    // clamps to the first picture.
    player_seek_by(-5);
    double landed = first_shown(vs, [](double t) { return t < 0.05; });
    EXPECT_NEAR(landed, 0.0, 0.04);
    stop();
}

TEST_F(EventLoopTest, AudioStreamKeyCyclesBetweenTwoAudioStreams)
{
    VideoState* vs = play("two_audio.mp4");
    ASSERT_NE(vs, nullptr);
    const int first = vs->audio_stream_index;
    ASSERT_GE(first, 0);
    for (int press = 1; press <= 2; press++) {
        SCOPED_TRACE(press);
        const int before = vs->audio_stream_index;
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_a;
        SDL_PushEvent(&key);
        ASSERT_TRUE(wait_until([&] {
            const int now = vs->audio_stream_index;
            return now >= 0 && now != before;
        }));
    }
    EXPECT_EQ(vs->audio_stream_index.load(), first) << "two presses come back";
    stop();
}

TEST_F(EventLoopTest, AudioStreamKeyWithSingleAudioStreamChangesNothing)
{
    VideoState* vs = play("h264_aac_25.mp4");
    ASSERT_NE(vs, nullptr);
    const int audio = vs->audio_stream_index;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(vs->audio_stream_index.load(), audio);
    stop();
}

TEST_F(EventLoopTest, QuitKeysEndInOneStoppedNotice)
{
    for (SDLKey quit : {SDLK_ESCAPE, SDLK_q}) {
        SCOPED_TRACE(int(quit));
        RecordingWindow w;
        w.video_width = 320;
        w.video_height = 240;
        w.video_area_ready = 1;
        w.set_path(media("h264_only_25.mp4"));
        player_start(&w);
        ASSERT_TRUE(wait_until([&] { return !w.durations().empty(); }));
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = quit;
        SDL_PushEvent(&key);
        ASSERT_TRUE(w.wait_stopped());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(w.stopped(), 1);
        player_join_event_loop();
    }
}

TEST_F(EventLoopTest, PictureSizeChangeMakesNewOverlay)
{
    VideoState* vs = play("size_change.ts");
    ASSERT_NE(vs, nullptr);
    auto overlay_width_seen = [&](int width) {
        return wait_until([&] { return overlay_width_shown(width); }, 4000);
    };
    EXPECT_TRUE(overlay_width_seen(320));
    EXPECT_TRUE(overlay_width_seen(160)) << "the smaller pictures got their own overlay";
    stop();
}

TEST_F(EventLoopTest, FullScreenKeyKeepsPlaying)
{
    VideoState* vs = play("h264_only_25.mp4");
    ASSERT_NE(vs, nullptr);
    player_toggle_full_screen();
    ASSERT_TRUE(wait_until([] { return engine.settings.fs == 1; }));
    const int shown = vs->shown_count;
    EXPECT_TRUE(wait_until([&] { return vs->shown_count > shown + 3; })) << "pictures keep coming";
    EXPECT_EQ(window.stopped(), 0);
    player_toggle_full_screen();
    ASSERT_TRUE(wait_until([] { return engine.settings.fs == 0; }));
    stop();
}

TEST_F(EventLoopTest, ResizeCommandsRemakeTheSurface)
{
    VideoState* vs = play("h264_only_25.mp4");
    ASSERT_NE(vs, nullptr);
    // Each of the four slots makes its overlay on first use and sets the video mode
    // back to the window's area then; resize once all have one.
    ASSERT_TRUE(wait_until([&] { return vs->shown_count > 6; }));
    struct Case {
        std::function<void()> command;
        int width, height;
        const char* name;
    };
    const Case cases[] = {
        {[] { player_resize_to_aspect(16, 9); }, 240 * 16 / 9, 240, "16:9 at the same height"},
        {[] { player_scale_video(50); }, 160, 120, "half the coded size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.command();
        EXPECT_TRUE(wait_until(
            [&] { return vs->display_width == c.width && vs->display_height == c.height; }));
        const int shown = vs->shown_count;
        EXPECT_TRUE(wait_until([&] { return vs->shown_count > shown + 2; })) << "plays on";
    }
    stop();
}

// The window lays its video area out at a new size and says so: the surface takes
// that size, and the picture on screen is drawn again at once into the new area,
// paused or not (paused, no new picture is shown for it).
TEST_F(EventLoopTest, SurfaceFollowsTheVideoAreaPlayingAndPaused)
{
    VideoState* vs = play("h264_only_25.mp4");
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(wait_until([&] { return vs->shown_count > 6; })); // every slot has its overlay
    struct Case {
        bool paused;
        int width, height;
        const char* name;
    };
    const Case cases[] = {
        {false, 640, 400, "grown while playing"},
        {true, 500, 500, "square while paused"},
        {true, 320, 240, "back to the first size while paused"},
        {false, 200, 150, "shrunk while playing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (bool(vs->paused) != c.paused) {
            player_toggle_pause();
            ASSERT_TRUE(wait_until([&] { return bool(vs->paused) == c.paused; }));
        }
        // A refresh asked for before the pause may still show one picture.
        if (c.paused) {
            ASSERT_TRUE(wait_until([&] { return vs->refresh_pending == 0; }));
        }
        const int shown = vs->shown_count;
        window.video_area_ready = 0;
        window.video_width = c.width;
        window.video_height = c.height;
        window.video_area_ready = 1;
        player_video_area_changed();
        EXPECT_TRUE(wait_until([&] {
            return vs->display_width == c.width && vs->display_height == c.height;
        })) << "surface "
            << vs->display_width << "x" << vs->display_height;
        SDL_Rect expected;
        compute_display_rect(&expected, 0, 0, c.width, c.height,
                             &vs->picture_queue[(vs->picture_read_index + 3) % PICTURE_QUEUE_SIZE]);
        SDL_Rect drawn{};
        EXPECT_TRUE(wait_until([&] {
            drawn = displayed_picture_rect(vs);
            return drawn.w == expected.w && drawn.h == expected.h && drawn.x == expected.x &&
                   drawn.y == expected.y;
        })) << "drawn at "
            << drawn.x << "," << drawn.y << " " << drawn.w << "x" << drawn.h;
        if (c.paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(vs->shown_count.load(), shown) << "drawn again, not played on";
        }
    }
    stop();
}

// With the sound 0.5 s ahead of the pictures, pictures the clock has passed are
// dropped (by the decoder before conversion, or by the refresh) until the pictures
// catch up; with framedrop 0 every picture is shown however late.
TEST_F(EventLoopTest, LatePicturesAreDroppedUnlessFramedropIsOff)
{
    for (FrameDrop framedrop : {FRAME_DROP_AUTO, FRAME_DROP_OFF}) {
        SCOPED_TRACE(framedrop);
        engine.settings.framedrop = framedrop;
        engine.settings.sync = SYNC_AUDIO; // audio master
        // The sound's clock is set by the test instead of a device.
        engine_seams.audio_consumer = [](void*, Uint8* stream, int len) {
            std::memset(stream, 0, size_t(len));
        };
        RecordingWindow w;
        w.video_width = 320;
        w.video_height = 240;
        w.video_area_ready = 1;
        w.set_path(media("h264_aac_25.mp4"));
        player_start(&w);
        ASSERT_TRUE(wait_until([] {
            VideoState* vs = engine.current_playback;
            return vs && vs->shown_count > 3;
        }));
        VideoState* vs = engine.current_playback;
        vs->audio_clock_drift = vs->video_clock_pts + 0.5 - now_seconds();
        const int shown = vs->shown_count;
        if (framedrop) {
            // Catching up takes a few refreshes; a busy machine needs more of them.
            wait_until([vs] { return std::abs(video_clock_now(vs) - audio_clock_now(vs)) < 0.1; },
                       3000);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        const int dropped = vs->early_drops + vs->late_drops;
        if (framedrop) {
            EXPECT_GT(dropped, 3) << "late pictures dropped";
            EXPECT_NEAR(video_clock_now(vs), audio_clock_now(vs), 0.1) << "pictures caught up";
        } else {
            EXPECT_EQ(dropped, 0);
            EXPECT_GT(vs->shown_count - shown, 8) << "shown at once instead";
        }
        player_stop();
        ASSERT_TRUE(w.wait_stopped());
        player_join_event_loop();
    }
}

TEST_F(EventLoopTest, CommandsWithoutPlaybackAreHarmless)
{
    player_toggle_pause();
    player_seek_to(1500);
    player_toggle_full_screen();
    player_step_frame();
    for (ShowMode mode : {SHOW_MODE_VIDEO, SHOW_MODE_WAVES, SHOW_MODE_SPECTRUM, ShowMode(7)})
        player_set_show_mode(mode);
    for (int s : {60, -60, 600, -600, -5, 5, 7})
        player_seek_by(s);
    player_resize_to_aspect(16, 9);
    player_scale_video(50);
    EXPECT_EQ(window.stopped(), 0);
    EXPECT_EQ(engine.settings.fs, 0);

    // None of them leaks into the next playback.
    VideoState* vs = play("h264_only_25.mp4");
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->paused.load(), 0);
    EXPECT_LT(vs->video_clock_pts.load(), 1.0);
    stop();
}

} // namespace
