// Subtitles decoded from real clips (tools/make_subtitle_fixtures.sh): a DVD and a
// DVB subtitle stream with the same two events, and a clip with text subtitles
// only. Event 1: 0.5 s to about 1.5 s at (40, 160), 120 x 30, white with a
// 2-pixel black frame; event 2: 2.0 s to about 2.5 s at (200, 40), 64 x 20, white.
#include "engine_record.h"
#include "subtitle_convert.h"
#include "subtitle_decode_loop.h"
#include "subtitle_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

std::string fixture(const char* name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/subtitles/" + name;
}

// A clip's subtitle stream with an open decoder (set up as the engine's stream
// opening does) and all its packets in file order.
struct SubtitleClip {
    AVFormatContext* input = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    std::vector<AVPacket*> packets;

    explicit SubtitleClip(const std::string& path)
    {
        if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(input, nullptr) < 0)
            return;
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
        if (index < 0)
            return;
        stream = input->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, stream->codecpar);
        codec->pkt_timebase = stream->time_base;
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            avcodec_free_context(&codec);
        AVPacket* p = av_packet_alloc();
        while (av_read_frame(input, p) >= 0) {
            if (p->stream_index == index) {
                packets.push_back(p);
                p = av_packet_alloc();
            } else {
                av_packet_unref(p);
            }
        }
        av_packet_free(&p);
    }
    ~SubtitleClip()
    {
        for (AVPacket*& p : packets)
            av_packet_free(&p);
        avcodec_free_context(&codec);
        avformat_close_input(&input);
    }
    double pts_of(const AVPacket* p) const { return double(p->pts) * av_q2d(stream->time_base); }
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Bounding box of the samples of one plane that differ from `background`.
Box changed(const TestPicture& pic, int plane, uint8_t background)
{
    const int w = plane ? (pic.width + 1) / 2 : pic.width;
    const int h = plane ? (pic.height + 1) / 2 : pic.height;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pic.plane[plane][size_t(y) * pic.stride[plane] + x] != background) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class BitmapClip : public ::testing::TestWithParam<const char*>
{
};

// Plays the clip's subtitles against pictures of a 25 fps stream, as the refresh
// and display do: decode ahead while there is room, retire by the picture's clock,
// blend what is due. The picture times fall between the slightly different end
// times the two formats store (DVD rounds to its own clock ticks; DVB ends with a
// clear page at 1.5 s and 2.5 s).
TEST_P(BitmapClip, SubtitlesAppearAtTheirTimesWhereTheStreamPlacesThem)
{
    SubtitleClip clip(fixture(GetParam()));
    ASSERT_NE(clip.codec, nullptr) << "fixture missing or not decodable";
    ASSERT_TRUE(subtitle_codec_is_bitmap(clip.stream->codecpar->codec_id));
    SubpictureQueue q;
    ASSERT_EQ(subpicture_queue_init(&q), 0);
    subpicture_queue_start(&q);

    const Box event1{40, 160, 120, 30}, event2{200, 40, 64, 20};
    size_t next_packet = 0;
    int frames_with[3] = {0, 0, 0};
    for (int n = 0; n < 75; ++n) {
        const double t = (n + 0.75) / 25;
        while (next_packet < clip.packets.size() && subpicture_queue_count(&q) < 4 &&
               clip.pts_of(clip.packets[next_packet]) <= t + 0.5) {
            QueuedSubtitle* slot = subpicture_wait_for_slot(&q);
            ASSERT_NE(slot, nullptr);
            if (decode_subtitle_packet(clip.codec, clip.packets[next_packet++],
                                       clip.stream->time_base, slot) > 0)
                subpicture_commit(&q);
        }
        expire_subtitles(&q, t);
        TestPicture pic(320, 240, 128, 100, 100);
        const YuvPlanes planes = pic.planes();
        blend_due_subtitle(&q, t, &planes, pic.width, pic.height);

        const int want = t >= 0.5 && t < 1.48 ? 1 : t >= 2.0 && t < 2.48 ? 2 : 0;
        SCOPED_TRACE("picture at " + std::to_string(t) + " s");
        const Box luma = changed(pic, 0, 128), chroma = changed(pic, 1, 100);
        if (want == 0) {
            EXPECT_EQ(luma.w, 0) << "a subtitle is shown";
            EXPECT_EQ(chroma.w, 0);
            continue;
        }
        ++frames_with[want];
        const Box& box = want == 1 ? event1 : event2;
        ASSERT_EQ(luma, box) << "luma changed at " << luma.x << "," << luma.y << " " << luma.w
                             << "x" << luma.h;
        EXPECT_EQ(chroma, (Box{box.x / 2, box.y / 2, box.w / 2, box.h / 2}));
        // White inside, and event 1's black frame: opaque entries replace luma.
        EXPECT_EQ(pic.y(box.x + box.w / 2, box.y + box.h / 2), 235);
        EXPECT_EQ(pic.y(box.x, box.y), want == 1 ? 16 : 235);
        EXPECT_EQ(pic.y(box.x + 1, box.y + box.h - 1), want == 1 ? 16 : 235);
        EXPECT_EQ(pic.y(box.x + 2, box.y + 2), 235);
        EXPECT_EQ(pic.u(box.x / 2 + 3, box.y / 2 + 3), 128);
    }
    EXPECT_EQ(frames_with[1], 25); // 0.51 .. 1.47 s
    EXPECT_EQ(frames_with[2], 12); // 2.03 .. 2.47 s
    subpicture_queue_destroy(&q);
}

INSTANTIATE_TEST_SUITE_P(Streams, BitmapClip, ::testing::Values("dvdsub.mkv", "dvbsub.ts"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6); });

// Damaged packets (cut short, bytes changed) decode to nothing or to subtitles that
// blend inside the picture; the sanitizer build checks that nothing is read or
// written out of bounds.
TEST_P(BitmapClip, DamagedPacketsDecodeAndBlendSafely)
{
    SubtitleClip clip(fixture(GetParam()));
    ASSERT_NE(clip.codec, nullptr) << "fixture missing or not decodable";
    const int log_level = av_log_get_level();
    av_log_set_level(AV_LOG_FATAL); // the decoders complain about every damaged packet
    uint32_t noise = 12345;
    int decoded = 0;
    for (const AVPacket* original : clip.packets) {
        for (int variant = 0; variant < 60; ++variant) {
            AVPacket* p = av_packet_clone(original);
            ASSERT_EQ(av_packet_make_writable(p), 0);
            if (variant < 20) {
                p->size = original->size * variant / 20; // cut short
            } else {
                for (int k = 0; k < 1 + variant % 4; ++k) {
                    noise = noise * 1664525u + 1013904223u;
                    p->data[(noise >> 8) % unsigned(p->size)] ^= uint8_t(noise >> 24 | 1);
                }
            }
            QueuedSubtitle slot;
            if (decode_subtitle_packet(clip.codec, p, clip.stream->time_base, &slot) > 0) {
                ++decoded;
                TestPicture pic(320, 240, 128, 128, 128);
                const YuvPlanes planes = pic.planes();
                blend_subtitle(&planes, &slot.subtitle, pic.width, pic.height);
                avsubtitle_free(&slot.subtitle);
            }
            av_packet_free(&p);
            avcodec_flush_buffers(clip.codec);
        }
    }
    av_log_set_level(log_level);
    EXPECT_GT(decoded, 0) << "some damaged packets still decode";
}

TEST(TextSubtitles, AreRecognisedAndNeverQueued)
{
    SubtitleClip clip(fixture("text_only.mp4"));
    ASSERT_NE(clip.codec, nullptr) << "fixture missing or not decodable";
    EXPECT_FALSE(subtitle_codec_is_bitmap(clip.stream->codecpar->codec_id));
    ASSERT_GE(clip.packets.size(), 2u);
    for (AVPacket* p : clip.packets) {
        QueuedSubtitle slot;
        EXPECT_EQ(decode_subtitle_packet(clip.codec, p, clip.stream->time_base, &slot), 0);
        EXPECT_EQ(slot.subtitle.num_rects, 0u);
    }
}

// The decoder loop on its own thread, fed through a packet queue as the demux
// thread feeds it.
struct DecoderThread {
    SubtitleClip clip;
    PacketQueue packets;
    SubpictureQueue subpictures;
    std::atomic<int> paused{0};
    std::atomic<int> result{-2};
    std::thread thread;

    explicit DecoderThread(const char* name) : clip(fixture(name))
    {
        flush_packet_init();
        queue_init(&packets);
        subpicture_queue_init(&subpictures);
        queue_start(&packets);
        subpicture_queue_start(&subpictures);
    }
    void start()
    {
        thread = std::thread([this] {
            result = run_subtitle_decoder(&packets, clip.codec, clip.stream->time_base, &paused,
                                          &subpictures);
        });
    }
    void feed()
    {
        for (const AVPacket* p : clip.packets) {
            AVPacket copy;
            av_packet_ref(&copy, p);
            queue_put(&packets, &copy);
        }
    }
    // The stream closing as the engine closes it.
    void close()
    {
        queue_abort(&packets);
        subpicture_queue_abort(&subpictures);
        if (thread.joinable())
            thread.join();
    }
    ~DecoderThread()
    {
        close();
        queue_destroy(&packets);
        subpicture_queue_destroy(&subpictures);
    }
    bool wait_for(int count)
    {
        for (int i = 0; i < 500; ++i) {
            if (subpicture_queue_count(&subpictures) == count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int queued_packets()
    {
        queue_lock(&packets);
        const int n = packets.packet_count;
        queue_unlock(&packets);
        return n;
    }
};

TEST(SubtitleDecoderLoop, QueuesConvertedSubtitlesAndEndsOnAbortWhileWaitingForRoom)
{
    DecoderThread d("dvbsub.ts");
    ASSERT_NE(d.clip.codec, nullptr);
    ASSERT_EQ(d.clip.packets.size(), 4u); // two pages, two clear pages
    d.start();
    d.feed();
    ASSERT_TRUE(d.wait_for(4));
    const double want[] = {0.5, 1.5, 2.0, 2.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(d.subpictures.slots[i].pts, want[i]);
    const AVSubtitleRect* r = d.subpictures.slots[0].subtitle.rects[0];
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(r->data[1])[1], 0xffeb8080u) << "YUVA white";

    // A seek's flush, then more than the queue holds: the decoder waits for room
    // and ends when the stream is closed.
    queue_put(&d.packets, &engine.flush_packet);
    d.feed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(d.result, -2);
    EXPECT_EQ(d.queued_packets(), 3) << "one packet taken, waiting for a slot";
    d.close();
    EXPECT_EQ(d.result, 0);
}

TEST(SubtitleDecoderLoop, WaitsWhilePausedAndEndsWhenClosedPaused)
{
    DecoderThread d("dvdsub.mkv");
    ASSERT_NE(d.clip.codec, nullptr);
    d.paused = 1;
    d.start();
    d.feed();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(subpicture_queue_count(&d.subpictures), 0);
    d.paused = 0;
    ASSERT_TRUE(d.wait_for(2));
    d.paused = 1;
    d.close();
    EXPECT_EQ(d.result, 0);
}

TEST(SubtitleDecoderLoop, APausedDecoderEndsWhenOnlyItsPacketQueueIsAborted)
{
    DecoderThread d("dvdsub.mkv");
    ASSERT_NE(d.clip.codec, nullptr);
    d.paused = 1;
    d.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue_abort(&d.packets);
    d.thread.join();
    EXPECT_EQ(d.result, 0);
}

TEST(SubtitleDecoderLoop, TextOnlyStreamIsConsumedWithoutQueueingAnything)
{
    DecoderThread d("text_only.mp4");
    ASSERT_NE(d.clip.codec, nullptr);
    d.start();
    d.feed();
    for (int i = 0; i < 500 && d.queued_packets() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(d.queued_packets(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(subpicture_queue_count(&d.subpictures), 0);
    d.close();
    EXPECT_EQ(d.result, 0);
}

} // namespace
