// Start-up and shutdown of the engine: every way a playback ends posts exactly one
// stopped notice, bad inputs are refused with their message and an emptied path,
// and each playback runs the whole start-up again.
#include "engine_test_support.h"

#include <SDL.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include "tests/support/scratch_folder.h"

namespace
{

// Pictures play no part here: the video queue is left to fill, so a playback runs
// until it is stopped.
int idle_video_consumer(void*)
{
    return 0;
}

class EngineLifecycleTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine_seams.video_consumer = idle_video_consumer;
    }
};

// Lets a late second notice show up before the count is checked.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

struct BadInput {
    const char* name;
    std::string path;
    const char* message;
    const char* reason; // the line on standard error after the path and ": "; null: none asked
};

TEST_F(EngineLifecycleTest, BadInputsEndInOneStoppedNoticeWithPathEmptied)
{
    const wayloom_test::ScratchFolder scratch("engine");
    ASSERT_TRUE(scratch.ok());
    const std::string folder = scratch.path();
    const std::string fifo = std::string(folder) + "/fifo.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const BadInput cases[] = {
        {"missing file", media("no_such_file.mp4"), "打开媒体文件失败！", "no such file"},
        {"zero-length file", media("empty.mp4"), "打开媒体文件失败！",
         "Invalid data found when processing input"},
        {"binary junk named .mp4", media("not_media.mp4"), "打开媒体文件失败！",
         "Invalid data found when processing input"},
        {"file cut before its index", media("truncated_index.mp4"), "打开媒体文件失败！",
         "Invalid data found when processing input"},
        {"clip cut short by a power loss",
         std::string(WAYLOOM_FIXTURE_DIR) + "/gps/novatek_truncated.mp4", "打开媒体文件失败！",
         "Invalid data found when processing input"},
        {"FIFO", fifo, "打开媒体文件失败！", "not a regular file"},
        {"character device", "/dev/zero", "打开媒体文件失败！", "not a regular file"},
        {"address", "http://127.0.0.1:9/x.mp4", "打开媒体文件失败！",
         "an address, not a file on disk (only local files are opened)"},
        {"text file (text-art demuxer)", media("not_media.txt"), "不是标准的视频文件！", nullptr},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow w;
        w.set_path(c.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(player_start(&w), 0);
        const bool stopped = w.wait_stopped();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(stopped);
        settle();
        EXPECT_EQ(w.stopped(), 1);
        EXPECT_EQ(w.play_path[0], '\0');
        ASSERT_EQ(w.messages().size(), 1u);
        EXPECT_EQ(w.messages()[0], c.message);
        if (c.reason) {
            EXPECT_NE(err.find(c.path + ": " + c.reason + "\n"), std::string::npos) << err;
        }
        EXPECT_TRUE(w.durations().empty());
        EXPECT_EQ(engine.current_playback.load(), nullptr);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u) << "SDL is quit";
        player_join_event_loop();
    }
}

// A file with a subtitle stream alone: the engine's box, and the reason on
// standard error.
TEST_F(EngineLifecycleTest, AFileWithoutVideoOrAudioSaysSo)
{
    const std::string path = media("subtitles_only.mp4");
    RecordingWindow w;
    w.set_path(path);
    testing::internal::CaptureStderr();
    player_start(&w);
    const bool stopped = w.wait_stopped();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(stopped);
    ASSERT_EQ(w.messages().size(), 1u);
    EXPECT_EQ(w.messages()[0], "could not open codecs");
    EXPECT_NE(err.find(path + ": no video or audio stream\n"), std::string::npos) << err;
    player_join_event_loop();
}

struct GoodInput {
    const char* file;
    double seconds; // duration the demuxer states
    int autoexit;
};

// A file ends by itself once its last picture is out (pictures are decoded at
// full speed here), or without video once its last sound is played; with
// autoexit the end counts as a failed playback and empties the path.
TEST_F(EngineLifecycleTest, EveryFixturePlaysToItsEndWithOneDurationAndOneNotice)
{
    const GoodInput cases[] = {
        {"h264_aac_25.mp4", 3.0, 0},   {"h264_aac_30.3gp", 3.0, 0},  {"mpeg4_mp3_25.avi", 3.04, 0},
        {"flv1_mp3_30.flv", 3.025, 0}, {"h264_only_25.mp4", 2.0, 0}, {"truncated_end.mp4", 3.0, 0},
        {"aac_only.m4a", 2.0, 0},      {"aac_only.m4a", 2.0, 1},
    };
    engine_seams.video_consumer = decode_only_consumer;
    for (const GoodInput& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.autoexit ? " autoexit" : ""));
        engine.settings.autoexit = c.autoexit;
        RecordingWindow w;
        w.set_path(media(c.file));
        player_start(&w);
        ASSERT_TRUE(w.wait_stopped(1, 15000));
        settle();
        EXPECT_EQ(w.stopped(), 1);
        EXPECT_TRUE(w.messages().empty());
        ASSERT_EQ(w.durations().size(), 1u);
        EXPECT_NEAR(double(w.durations()[0]), c.seconds * 1e6, 0.05e6);
        if (c.autoexit)
            EXPECT_EQ(w.play_path[0], '\0') << "an automatic end empties the path";
        else
            EXPECT_STREQ(w.play_path, media(c.file).c_str());
        player_join_event_loop();
    }
}

// A file without video ends when its sound has been played, on SDL's dummy audio
// driver (real-time pace) and on its disk driver (here faster than real time):
// the audio output stops waiting for packets once the decoder has given out the
// last sound, so the clock stands at the end instead of running on.
TEST_F(EngineLifecycleTest, AudioOnlyFileEndsWhenItsSoundIsPlayed)
{
    struct Driver {
        const char* name;
        const char* delay_ms; // SDL_DISKAUDIODELAY (disk only)
    };
    const Driver drivers[] = {{"dummy", nullptr}, {"disk", "5"}};
    engine.settings.stats = 1; // the position reports
    for (const Driver& d : drivers) {
        SCOPED_TRACE(d.name);
        setenv("SDL_AUDIODRIVER", d.name, 1);
        if (d.delay_ms) {
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
            setenv("SDL_DISKAUDIODELAY", d.delay_ms, 1);
        }
        RecordingWindow w;
        w.set_path(media("aac_only.m4a"));
        player_start(&w);
        ASSERT_TRUE(wait_until([&] {
            VideoState* vs = engine.current_playback;
            return w.stopped() > 0 || (vs && vs->audio_stream_index >= 0);
        })) << "the audio stream opens";
        ASSERT_TRUE(w.wait_stopped(1, 20000)) << "the playback ends by itself";
        player_join_event_loop();
        settle();
        EXPECT_EQ(w.stopped(), 1);
        EXPECT_TRUE(w.messages().empty());
        EXPECT_STREQ(w.play_path, media("aac_only.m4a").c_str()) << "not a failure";
        const auto elapsed = w.elapsed();
        ASSERT_FALSE(elapsed.empty());
        EXPECT_GT(elapsed.back().ms, 1500) << "the sound played to near its end (2 s)";
    }
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
}

TEST_F(EngineLifecycleTest, DurationOverThirtyFiveMinutesIsNotWrapped)
{
    window.set_path(media("long_40min.mp4"));
    player_start(&window);
    ASSERT_TRUE(wait_until([&] { return !window.durations().empty(); }));
    EXPECT_EQ(window.durations()[0], int64_t(2400) * 1000000);
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

TEST_F(EngineLifecycleTest, StopWhilePlayingPostsOneNoticeAndKeepsPath)
{
    window.set_path(media("h264_aac_25.mp4"));
    player_start(&window);
    ASSERT_TRUE(wait_until([&] { return !window.durations().empty(); }));
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
    settle();
    EXPECT_EQ(window.stopped(), 1);
    EXPECT_STREQ(window.play_path, media("h264_aac_25.mp4").c_str());
    EXPECT_EQ(engine.current_playback.load(), nullptr);
}

// Every way of ending a playback, alone and on top of one another, ends in one
// notice: the engine never reports a stop twice, and a stop request after the end
// adds nothing.
TEST_F(EngineLifecycleTest, EachPlaybackIsReportedStoppedExactlyOnce)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(RecordingWindow&)> after_start;
    };
    auto push_key = [](SDLKey key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    };
    auto playing = [](RecordingWindow& w) {
        return wait_until([&] { return !w.durations().empty(); });
    };
    const Case cases[] = {
        {"stop before the stream is open", "h264_aac_25.mp4",
         [](RecordingWindow&) { player_stop(); }},
        {"five stops in a row", "h264_aac_25.mp4",
         [&](RecordingWindow& w) {
             ASSERT_TRUE(playing(w));
             for (int i = 0; i < 5; i++)
                 player_stop();
         }},
        {"Escape, q and a stop at once", "h264_aac_25.mp4",
         [&](RecordingWindow& w) {
             ASSERT_TRUE(playing(w));
             push_key(SDLK_ESCAPE);
             push_key(SDLK_q);
             player_stop();
         }},
        {"a refused file, stopped meanwhile", "not_media.mp4",
         [](RecordingWindow&) { player_stop(); }},
        {"the end of the file, then stops", "h264_only_25.mp4",
         [](RecordingWindow& w) {
             ASSERT_TRUE(w.wait_stopped(1, 15000));
             player_stop();
             player_stop();
         }},
        {"the end of the file with stops racing it", "h264_only_25.mp4",
         [](RecordingWindow& w) {
             while (w.stopped() == 0)
                 player_stop(); // one request after another until the end
         }},
    };
    engine_seams.video_consumer = decode_only_consumer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow w;
        w.set_path(media(c.file));
        player_start(&w);
        c.after_start(w);
        ASSERT_TRUE(w.wait_stopped(1, 15000));
        player_join_event_loop();
        player_stop(); // after the end: no playback, nothing more to report
        settle();
        EXPECT_EQ(w.stopped(), 1);
        EXPECT_EQ(engine.current_playback.load(), nullptr);
    }
    player_stop();
    EXPECT_EQ(window.stopped(), 0) << "no playback ever started for this window";
}

TEST_F(EngineLifecycleTest, SecondPlaybackRunsWholeStartUpAgain)
{
    for (int round = 1; round <= 2; round++) {
        SCOPED_TRACE(round);
        window.set_path(media("h264_aac_25.mp4"));
        player_start(&window);
        EXPECT_EQ(engine.stopped.load(), 0);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_TRUE(wait_until([&] { return int(window.durations().size()) == round; }));
        ASSERT_TRUE(wait_until([] {
            VideoState* vs = engine.current_playback;
            return vs && queue_packet_count(&vs->video_queue) > 0;
        })) << "packets flow in the new playback";
        player_stop();
        ASSERT_TRUE(window.wait_stopped(round));
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
        player_join_event_loop();
    }
    EXPECT_EQ(window.stopped(), 2);
}

TEST_F(EngineLifecycleTest, WindowIdIsSetOnlyWhenWindowHasVideoArea)
{
    // A made-up id cannot be used by the dummy driver, which ignores it.
    window.video_window_handle = 4242;
    window.set_path(media("no_such_file.mp4"));
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(1));
    player_join_event_loop();
    ASSERT_NE(std::getenv("SDL_WINDOWID"), nullptr);
    EXPECT_STREQ(std::getenv("SDL_WINDOWID"), "4242");

    window.video_window_handle = 0;
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(2));
    EXPECT_EQ(std::getenv("SDL_WINDOWID"), nullptr) << "no stale id from the last window";
}

TEST_F(EngineLifecycleTest, AudioDisabledStartsSdlWithoutAudio)
{
    engine.settings.an = 1;
    window.set_path(media("h264_aac_25.mp4"));
    player_start(&window);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    ASSERT_TRUE(wait_until([&] { return !window.durations().empty(); }));
    VideoState* vs = engine.current_playback;
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->audio_stream_index.load(), -1);
    EXPECT_GE(vs->video_stream_index.load(), 0);
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

TEST_F(EngineLifecycleTest, SdlStartFailureAsksForExitStatusOne)
{
    setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    window.set_path(media("h264_aac_25.mp4"));
    player_start(&window);
    EXPECT_EQ(exit_status(), 1);
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0], "Could not initialize SDL ");
    EXPECT_EQ(engine.current_playback.load(), nullptr);
    EXPECT_EQ(window.stopped(), 1);
}

TEST_F(EngineLifecycleTest, TerminationSignalsAskForExitStatus123)
{
    for (int sig : {SIGINT, SIGTERM}) {
        exit_status() = -1;
        signal_handler(sig);
        EXPECT_EQ(exit_status(), 123);
    }
}

} // namespace
