// Video decoding of every generated clip through the real demux thread: every
// picture comes out once, in order, one frame duration apart, and a clip with a
// damaged picture decodes on to its end.
#include "engine_test_support.h"

#include <algorithm>

namespace
{

class VideoDecodingTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine_seams.video_consumer = decode_only_consumer;
        engine.settings.an = 1;
        decode_log().clear();
    }
};

struct Clip {
    const char* file;
    const char* codec;
    int pictures;
    double fps;
};

TEST_F(VideoDecodingTest, EveryClipDecodesWholeAndInOrder)
{
    const Clip cases[] = {
        {"h264_aac_25.mp4", "h264", 75, 25},   {"h264_aac_30.3gp", "h264", 90, 30},
        {"mpeg4_mp3_25.avi", "mpeg4", 75, 25}, {"flv1_mp3_30.flv", "flv", 90, 30},
        {"h264_only_25.mp4", "h264", 50, 25},  {"corrupt_frame.mp4", "h264", 50, 25},
        {"size_change.ts", "h264", 50, 25},
    };
    for (const Clip& c : cases) {
        SCOPED_TRACE(c.file);
        decode_log().clear();
        RecordingWindow w;
        w.set_path(media(c.file));
        player_start(&w);
        wait_until([&] { return !decode_log().codec_name().empty() || w.stopped(); });
        EXPECT_EQ(decode_log().codec_name(), c.codec);
        ASSERT_TRUE(w.wait_stopped(1, 10000)) << "ends by itself once decoded";
        player_join_event_loop();

        std::vector<double> times = decode_log().copy();
        EXPECT_NEAR(double(times.size()), c.pictures, 1.0);
        ASSERT_GE(times.size(), 2u);
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << "presentation order";
        int gaps = 0;
        for (size_t i = 1; i < times.size(); i++)
            if (std::abs(times[i] - times[i - 1] - 1 / c.fps) > 0.002)
                gaps++;
        EXPECT_LE(gaps, 1) << "one frame apart (a joined clip may jump once)";
    }
}

TEST_F(VideoDecodingTest, DecoderThreadsAreAutomatic)
{
    decode_log().clear();
    engine_seams.video_consumer = [](void* playback) {
        decode_log().opened(static_cast<VideoState*>(playback)->video_codec);
        return 0;
    };
    window.set_path(media("h264_only_25.mp4"));
    player_start(&window);
    ASSERT_TRUE(wait_until([] { return decode_log().thread_count() != 0; }));
    // Without "threads" "auto" the decoder would run on one thread, too slow for
    // 4K recordings.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(decode_log().thread_count(), 1);
    }
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

} // namespace
