// The demux thread: queue limits and restart, seeks and their flush markers,
// looping, and the rules it decides by.
#include "demux.h"
#include "engine_test_support.h"

#include <SDL.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

// Consumers that leave the queues to the test thread.
int idle_video_consumer(void*)
{
    // Returning at once ends the consumer without taking a packet, so what the demux thread queues
    // stays there to be counted.
    return 0;
}
void idle_audio_consumer(void*, Uint8* stream, int len)
{
    // SDL plays whatever the callback leaves in the buffer, so it is filled with silence.
    std::memset(stream, 0, size_t(len));
}

class DemuxTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine_seams.video_consumer = idle_video_consumer;
        engine_seams.audio_consumer = idle_audio_consumer;
    }

    VideoState* start(const char* file)
    {
        window.set_path(media(file));
        player_start(&window);
        // The duration report marks the input as open, so the streams and queues can be used after
        // this. It is an EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(wait_until([&] { return !window.durations().empty(); }));
        return engine.current_playback;
    }

    // Waits until the queue counts stop changing for 100 ms.
    static void wait_settled(VideoState* vs)
    {
        // Starting at -1 keeps the first poll from counting as unchanged. The 100 counts polls, so
        // the time it stands for depends on how often wait_until looks.
        int last = -1, same = 0;
        wait_until([&] {
            int now = queue_packet_count(&vs->video_queue) + queue_packet_count(&vs->audio_queue);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 100;
        });
    }

    // The last argument asks not to block: an empty queue ends a draining loop instead of hanging
    // the test.
    static int take(PacketQueue* q, AVPacket* out) { return queue_get(q, out, 0); }
};

TEST_F(DemuxTest, ReadingStopsAtLimitsAndRestartsWhenConsumerRunsDry)
{
    VideoState* vs = start("h264_aac_25.mp4");
    ASSERT_NE(vs, nullptr);
    wait_settled(vs);
    const int video = queue_packet_count(&vs->video_queue);
    const int audio = queue_packet_count(&vs->audio_queue);
    EXPECT_GT(video, QUEUE_PACKET_MINIMUM);
    EXPECT_GT(audio, QUEUE_PACKET_MINIMUM);
    // With two open queues, reading goes on until the slower one passes the minimum of 5, so that
    // one stops at exactly 6 while the other may hold many more.
    EXPECT_EQ(std::min(video, audio), QUEUE_PACKET_MINIMUM + 1)
        << "reading stops as soon as every open queue holds more than 5";
    EXPECT_LE(queue_byte_size(&vs->video_queue) + queue_byte_size(&vs->audio_queue),
              QUEUE_BYTE_LIMIT);
    EXPECT_EQ(queue_packet_count(&vs->subtitle_queue), 0) << "no subtitle stream, nothing queued";

    // The video consumer runs dry and wakes the reader, as the decoders do.
    AVPacket p;
    // A packet taken from the queue belongs to the taker and has to be unreferenced; the flush
    // marker is left alone.
    while (take(&vs->video_queue, &p) > 0)
        if (!is_flush_packet(&p))
            av_packet_unref(&p);
    SDL_CondSignal(vs->demux_wakeup);
    EXPECT_TRUE(wait_until(
        [&] { return queue_packet_count(&vs->video_queue) > QUEUE_PACKET_MINIMUM; }, 2000));
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

TEST_F(DemuxTest, EveryConsumerMeetsFlushFirstAtStartAndAfterSeek)
{
    VideoState* vs = start("h264_aac_25.mp4");
    ASSERT_NE(vs, nullptr);
    wait_settled(vs);
    AVPacket p;
    // Taking the opening markers here means that a marker found after the seek must come from the
    // seek itself.
    for (PacketQueue* q : {&vs->video_queue, &vs->audio_queue}) {
        ASSERT_EQ(take(q, &p), 1);
        EXPECT_TRUE(is_flush_packet(&p)) << "the first packet after the stream opens";
    }
    vs->end_of_input = 1; // a seek must clear it, whatever it did
    // The target is in AV_TIME_BASE units, so this is 2 s. The request flag is set last, so that
    // the demux thread finds the target and flags filled in, and its return to 0 shows that the
    // seek was handled.
    vs->seek_target = 2 * AV_TIME_BASE;
    vs->seek_relative = 0;
    vs->seek_flags = 0;
    vs->seek_requested = 1;
    ASSERT_TRUE(wait_until([&] { return vs->seek_requested == 0; }));
    EXPECT_EQ(vs->end_of_input.load(), 0);

    struct Kind {
        PacketQueue* q;
        AVStream* st;
        const char* name;
    };
    for (Kind k : {Kind{&vs->video_queue, vs->video_stream, "video"},
                   Kind{&vs->audio_queue, vs->audio_stream, "audio"}}) {
        SCOPED_TRACE(k.name);
        // Two packets are needed, the marker and the first one after it, because take() does not
        // wait.
        ASSERT_TRUE(wait_until([&] { return queue_packet_count(k.q) >= 2; }));
        ASSERT_EQ(take(k.q, &p), 1);
        EXPECT_TRUE(is_flush_packet(&p)) << "older packets were flushed";
        ASSERT_EQ(take(k.q, &p), 1);
        // Timestamps count in the stream's own time base and become seconds before they are
        // compared with the 2 s target.
        const double t = double(p.pts) * av_q2d(k.st->time_base);
        EXPECT_GT(t, 1.8) << "the first packet after the flush comes from the new position";
        EXPECT_LT(t, 2.2);
        av_packet_unref(&p);
    }
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

TEST_F(DemuxTest, LoopCountPlaysInputAgainAndIsCountedDown)
{
    // Pictures decoded at full speed, and counted: three passes of 50.
    engine_seams_reset();
    engine_seams.video_consumer = decode_only_consumer;
    decode_log().clear();
    engine.settings.an = 1;
    engine.settings.loop = 3;
    window.set_path(media("h264_only_25.mp4"));
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(1, 15000));
    // The count goes from 3 to 1 over the passes, and at 1 the end of the input ends the playback.
    EXPECT_EQ(engine.settings.loop, 1) << "kept for the rest of the process";
    EXPECT_EQ(decode_log().size(), 150u);
    EXPECT_EQ(window.durations().size(), 1u) << "reported once per playback, not per pass";
    EXPECT_EQ(window.stopped(), 1);
}

// Start position and play length: only pictures of the chosen range come out.
TEST_F(DemuxTest, StartPositionAndLengthLimitThePictures)
{
    struct Case {
        int64_t ss, t;
        double first, last;
        const char* name;
    };
    // Start and length are in microseconds, and AV_NOPTS_VALUE means not set. The clip has 50
    // pictures at 25 a second, so the last one is at 49 / 25 = 1.96 s.
    const Case cases[] = {
        {AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0.0, 1.96, "whole clip"},
        {AV_NOPTS_VALUE, 1000000, 0.0, 1.0, "first second"},
        {1000000, AV_NOPTS_VALUE, 1.0, 1.96, "from 1 s"},
        {1000000, 500000, 1.0, 1.5, "half a second from 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_seams_reset();
        engine_seams.video_consumer = decode_only_consumer;
        engine.settings.an = 1;
        engine.settings.ss = c.ss;
        engine.settings.t = c.t;
        decode_log().clear();
        // Each case has its own window, so each waits for a first stop.
        RecordingWindow w;
        w.set_path(media("h264_only_25.mp4"));
        player_start(&w);
        ASSERT_TRUE(w.wait_stopped(1, 10000));
        // Joining comes before the log is read and before the window goes out of scope at the end
        // of the round.
        player_join_event_loop();
        std::vector<double> times = decode_log().copy();
        ASSERT_FALSE(times.empty());
        EXPECT_NEAR(times.front(), c.first, 0.001);
        // The tolerance is just over one picture's 0.04 s, so with an end at 1.0 s a last picture
        // at 0.96 s is accepted too.
        EXPECT_NEAR(times.back(), c.last, 0.041);
    }
}

// The limit rule on made-up queue states.
TEST(DemuxRules, QueuesFullTable)
{
    struct Case {
        const char* name;
        int video_index, audio_index, subtitle_index;
        int video_count, audio_count, subtitle_count;
        int bytes_each;
        int infbuf;
        bool full;
    };
    // An index of -1 marks a stream that is not open, and its queue does not hold reading back.
    // Two queues of 8 MiB make 16 MiB and pass the limit whatever their counts, while two halves
    // of the limit only meet it. An infbuf of 1 turns off both rules.
    const Case cases[] = {
        {"all three open, each over 5", 0, 1, 2, 6, 6, 6, 100, -1, true},
        {"one open queue at 5", 0, 1, 2, 6, 5, 6, 100, -1, false},
        {"unused queues count as full", 0, -1, -1, 6, 0, 0, 100, -1, true},
        {"video under limit, others unused", 0, -1, -1, 5, 0, 0, 100, -1, false},
        {"over 15 MiB in total", 0, 1, -1, 1, 1, 0, 8 * 1024 * 1024, -1, true},
        {"exactly 15 MiB is not over", 0, 1, -1, 1, 1, 0, QUEUE_BYTE_LIMIT / 2, -1, false},
        {"unlimited buffering", 0, 1, 2, 60, 60, 60, 8 * 1024 * 1024, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is never started, so no thread touches the counts written into it, and braces
        // give its plain fields zeros to begin with.
        auto* vs = new VideoState{};
        vs->video_stream_index = c.video_index;
        vs->audio_stream_index = c.audio_index;
        vs->subtitle_stream_index = c.subtitle_index;
        vs->video_queue.packet_count = c.video_count;
        vs->audio_queue.packet_count = c.audio_count;
        vs->subtitle_queue.packet_count = c.subtitle_count;
        vs->video_queue.byte_size = c.bytes_each;
        vs->audio_queue.byte_size = c.bytes_each;
        // A closed subtitle queue holds no bytes, which keeps the two-queue cases at exactly twice
        // bytes_each.
        vs->subtitle_queue.byte_size = c.subtitle_index >= 0 ? c.bytes_each : 0;
        engine.settings.infbuf = c.infbuf;
        EXPECT_EQ(queues_full(vs), c.full);
        delete vs;
    }
    // There is no fixture to restore the settings, so the changed infbuf would otherwise reach
    // later tests.
    engine_settings_reset();
}

TEST(DemuxRules, RealtimeSourceTable)
{
    struct Case {
        const char* format;
        const char* url;
        bool with_io;
        int expected;
    };
    // The first three are realtime by format name alone, even without an I/O context. For other
    // formats the udp: or rtp: address decides, and only when an I/O context is present; rtmp:
    // does not count.
    const Case cases[] = {
        {"rtp", "x", false, 1},
        {"rtsp", "x", false, 1},
        {"sdp", "x", false, 1},
        {"mov,mp4,m4a,3gp,3g2,mj2", "udp://h:1", true, 1},
        {"mov,mp4,m4a,3gp,3g2,mj2", "rtp://h:1", true, 1},
        {"mov,mp4,m4a,3gp,3g2,mj2", "udp://h:1", false, 0},
        {"mov,mp4,m4a,3gp,3g2,mj2", "/tmp/a.mp4", true, 0},
        {"flv", "rtmp://h/a", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.url);
        AVFormatContext* ic = avformat_alloc_context();
        std::string short_name(c.format);
        // The demuxer is looked up by the first name of the list, "mov" for the long one; a single
        // name has no comma and is kept whole.
        short_name = short_name.substr(0, short_name.find(','));
        ic->iformat = av_find_input_format(short_name.c_str());
        ASSERT_NE(ic->iformat, nullptr);
        // The context frees its address with FFmpeg's allocator, so it needs a copy made by the
        // same one.
        ic->url = av_strdup(c.url);
        AVIOContext* io =
            c.with_io ? avio_alloc_context(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr)
                      : nullptr;
        ic->pb = io;
        EXPECT_EQ(is_realtime_source(ic), c.expected);
        // avformat_free_context does not free the I/O context, so it is detached and released
        // separately; in the cases without one the pointer is null.
        ic->pb = nullptr;
        ic->iformat = nullptr;
        avio_context_free(&io);
        avformat_free_context(ic);
    }
}

} // namespace
