// Playback speed: the steps the keys go through, what --speed accepts, the
// engine's time base and the free clock at speed, which clock leads at which
// speed, and the decoder's key-frames-only mode at 8x.
#include "clocks.h"
#include "engine_test_support.h"
#include "playback_speed.h"
#include "seek_landing.h"
#include "speed_decode.h"
#include "speed_trace.h"

#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/time.h>
}

namespace
{

double wall_now()
{
    return double(av_gettime_relative()) / 1e6;
}

// A playback record as the engine allocates it (zero-filled), with the streams
// the case needs marked open.
std::unique_ptr<VideoState> make_playback(int audio_index, int video_index, SyncMode sync)
{
    auto vs = std::make_unique<VideoState>();
    vs->audio_stream_index = audio_index;
    vs->video_stream_index = video_index;
    vs->subtitle_stream_index = -1;
    vs->master_clock_kind = sync;
    return vs;
}

class SpeedTest : public ::testing::Test
{
  protected:
    void TearDown() override { speed_time_set(1); }
};

TEST_F(SpeedTest, KeysStepThroughTheTableAndStopAtItsEnds)
{
    struct Case {
        double from;
        int direction;
        double to;
    } cases[] = {
        {1, +1, 1.25},   {1, -1, 0.75}, {2, +1, 4}, {8, +1, 16}, {16, +1, 16},    {0.25, -1, 0.25},
        {0.5, -1, 0.25}, {4, -1, 2},    {3, +1, 4}, {3, -1, 2},  {0.3, -1, 0.25}, {1.1, +1, 1.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(speed_step(c.from, c.direction), c.to)
            << c.from << (c.direction > 0 ? " up" : " down");
}

TEST_F(SpeedTest, SpeedValuesAreReadOrRefused)
{
    struct Case {
        const char* text;
        bool ok;
        double speed;
    } cases[] = {
        {"2", true, 2},    {"0.25", true, 0.25}, {"16", true, 16},  {"1.5", true, 1.5},
        {".5", true, 0.5}, {"0.2", false, 0},    {"17", false, 0},  {"0", false, 0},
        {"-2", false, 0},  {"2x", false, 0},     {"", false, 0},    {" 2", false, 0},
        {"inf", false, 0}, {"nan", false, 0},    {"0x2", false, 0}, {"1e1", false, 0},
        {"2,5", false, 0}, {"fast", false, 0},
    };
    for (const Case& c : cases) {
        double speed = -1;
        EXPECT_EQ(speed_parse(c.text, &speed), c.ok ? 0 : -1) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_DOUBLE_EQ(speed, c.speed) << c.text;
        }
    }
}

TEST_F(SpeedTest, TextShowsTheSpeedWithoutTrailingZeros)
{
    struct Case {
        double speed;
        const char* text;
    } cases[] = {{2, "2\u00d7"}, {0.25, "0.25\u00d7"}, {1.5, "1.5\u00d7"}, {16, "16\u00d7"}};
    for (const Case& c : cases) {
        char text[32];
        speed_text(c.speed, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

// The engine's time runs at the speed: over any stretch of wall time it moves by
// the speed times that stretch. The wall clock is read on both sides of each
// reading, so the relation holds exactly up to those bounds, however loaded the
// machine is.
TEST_F(SpeedTest, EngineTimeRunsAtTheSpeedAndNeverJumps)
{
    for (double speed : {0.25, 0.5, 2.0, 8.0, 16.0}) {
        SCOPED_TRACE(speed);
        const double before_change = now_seconds();
        speed_time_set(speed);
        const double after_change = now_seconds();
        EXPECT_GE(after_change, before_change) << "a change of speed does not go back";
        EXPECT_LT(after_change - before_change, 1.0) << "nor forward";

        const double w0 = wall_now();
        const double t0 = now_seconds();
        const double w1 = wall_now();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double w2 = wall_now();
        const double t1 = now_seconds();
        const double w3 = wall_now();
        const double elapsed = t1 - t0;
        EXPECT_GE(elapsed, (w2 - w1) * speed - 1e-6);
        EXPECT_LE(elapsed, (w3 - w0) * speed + 1e-6);
    }
}

// Which clock leads: the sound within its band under the audio master, the video
// clock when chosen, else the free clock at any speed but 1x.
TEST_F(SpeedTest, TheFreeClockLeadsWhereTheSoundCannot)
{
    struct Case {
        double speed;
        int audio, video;
        SyncMode sync;
        bool free;
    } cases[] = {
        {1, 1, 0, SYNC_AUDIO, false},   {2, 1, 0, SYNC_AUDIO, false},
        {0.5, 1, 0, SYNC_AUDIO, false}, {0.25, 1, 0, SYNC_AUDIO, true},
        {4, 1, 0, SYNC_AUDIO, true},    {8, 1, 0, SYNC_AUDIO, true},
        {2, -1, 0, SYNC_AUDIO, true},   {1, -1, 0, SYNC_AUDIO, false},
        {8, 1, 0, SYNC_VIDEO, false},   {2, 1, 0, SYNC_EXTERNAL, true},
        {8, 1, -1, SYNC_VIDEO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << "x audio " << c.audio << " video " << c.video
                                        << " sync " << c.sync);
        speed_time_set(c.speed);
        auto vs = make_playback(c.audio, c.video, c.sync);
        EXPECT_EQ(free_clock_leads(vs.get()), c.free);
        EXPECT_EQ(master_is_not_video(vs.get()),
                  c.free || (c.sync == SYNC_AUDIO && c.audio >= 0) || c.sync == SYNC_EXTERNAL)
            << "the decoder drops late pictures only against another clock";
    }
}

// The free clock carries on from where the master was when the speed changed,
// at the new speed, and stands while paused.
TEST_F(SpeedTest, FreeClockCarriesOnFromTheMasterAndStandsWhilePaused)
{
    auto vs = make_playback(-1, 0, SYNC_AUDIO);
    const double w0 = wall_now();
    set_video_clock(vs.get(), 42.0, -1); // the first picture, at 1x
    vs->shown_count = 1;
    playback_speed_apply(vs.get(), 8);
    const double w1 = wall_now();
    const double m0 = master_clock_now(vs.get());
    EXPECT_GE(m0, 42.0);
    EXPECT_LE(m0, 42.0 + (wall_now() - w0) * 8 + 1e-6) << "from the master, not from 0";
    (void)w1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double w2 = wall_now();
    const double m1 = master_clock_now(vs.get());
    EXPECT_GE(m1 - m0, (w2 - w1) * 8 - 0.02 * 8) << "runs at 8x";

    toggle_pause(vs.get());
    const double held = master_clock_now(vs.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_DOUBLE_EQ(master_clock_now(vs.get()), held) << "stands while paused";
    toggle_pause(vs.get());
    EXPECT_GE(master_clock_now(vs.get()), held);
    EXPECT_LT(master_clock_now(vs.get()) - held, 1.0) << "and goes on from there";
}

// A change of speed before the first picture (or while a seek lands) finds no
// clock that says where the playback is: the picture that comes next anchors the
// free clock.
TEST_F(SpeedTest, BeforeTheFirstPictureTheFirstPictureAnchorsTheFreeClock)
{
    for (bool landing : {false, true}) {
        SCOPED_TRACE(landing ? "a seek landing" : "before the first picture");
        speed_time_set(1);
        auto vs = make_playback(-1, 0, SYNC_AUDIO);
        if (landing) {
            set_video_clock(vs.get(), 5.0, -1);
            vs->shown_count = 1;
            begin_seek_request(vs.get(), 100.0);
        }
        playback_speed_apply(vs.get(), 8);
        set_video_clock(vs.get(), 100.0, -1); // the picture shown first (or landing)
        const double m = master_clock_now(vs.get());
        EXPECT_GE(m, 100.0);
        EXPECT_LT(m, 101.0) << "from that picture, not from the clock before it";
    }
}

// From 8x the decision falls at key frames: key frames only for the group when
// the decoder is behind the clock there and, by how far it fell behind over the
// last group, decoding this one whole would leave it more than the key-frame
// interval behind. A packet the clock has passed is decoded only as a reference.
TEST_F(SpeedTest, KeyFramesOnlyWhenDecodingWholeWouldFallAnIntervalBehind)
{
    struct Key {
        double time;  // the key frame's time, seconds
        double clock; // the master clock when it is sent
    };
    struct Case {
        const char* what;
        double speed;
        std::vector<Key> keys;
        bool landing;
        AVDiscard next;        // for the packet after the last key frame
        double next_clock = 0; // the clock when it is sent (0: as at the key frame)
    } cases[] = {
        {"a whole interval behind", 8, {{10, 10.2}, {11, 12.5}}, false, AVDISCARD_NONKEY},
        {"falling behind by more than the rest",
         8,
         {{10, 10.1}, {11, 11.6}},
         false,
         AVDISCARD_NONKEY},
        {"a little behind, keeping up", 8, {{10, 9.9}, {11, 11.3}}, false, AVDISCARD_NONREF},
        {"ahead of the clock", 8, {{10, 9.5}, {11, 10.8}}, false, AVDISCARD_DEFAULT},
        {"the interval not known yet", 8, {{10, 15}}, false, AVDISCARD_NONREF},
        {"16x", 16, {{10, 10.2}, {11, 12.5}}, false, AVDISCARD_NONKEY},
        {"4x only skips what is late", 4, {{10, 10.2}, {11, 12.5}}, false, AVDISCARD_NONREF},
        {"1x decodes everything", 1, {{10, 10.2}, {11, 12.5}}, false, AVDISCARD_DEFAULT},
        {"a seek landing needs every picture",
         8,
         {{10, 10.2}, {11, 12.5}},
         true,
         AVDISCARD_DEFAULT},
        {"a whole interval behind within a group",
         8,
         {{10, 9.9}, {11, 11}},
         false,
         AVDISCARD_NONKEY,
         12.2},
        {"less than that within a group", 8, {{10, 9.9}, {11, 11}}, false, AVDISCARD_NONREF, 11.9},
    };
    AVStream stream = {};
    stream.time_base = AVRational{1, 1000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        speed_time_set(c.speed);
        auto vs = make_playback(-1, 0, SYNC_AUDIO);
        vs->video_stream = &stream;
        vs->video_landing_serial = c.landing ? 1 : 0;
        AVPacket key = {};
        key.flags = AV_PKT_FLAG_KEY;
        for (const Key& k : c.keys) {
            free_clock_set(vs.get(), k.clock);
            if (c.speed == 1)
                set_video_clock(vs.get(), k.clock, -1); // the master at 1x
            key.pts = int64_t(k.time * 1000);
            speed_discard(vs.get(), &key, AVDISCARD_DEFAULT);
        }
        AVPacket other = {};
        other.pts = key.pts + 40;
        if (c.next_clock > 0)
            free_clock_set(vs.get(), c.next_clock);
        EXPECT_EQ(speed_discard(vs.get(), &other, AVDISCARD_DEFAULT), c.next);
        speed_picture_queued(vs.get()); // a picture has just gone on to be shown
        EXPECT_EQ(speed_keeps_late_picture(vs.get()), c.next == AVDISCARD_NONKEY)
            << "a late key frame is still shown: nothing else comes before the next";
        EXPECT_EQ(speed_discard(vs.get(), &other, AVDISCARD_NONKEY), AVDISCARD_NONKEY)
            << "what seeking or the settings ask for stands";
        if (c.next == AVDISCARD_NONKEY) {
            // The mode holds to the next key frame, whatever the speed does meanwhile.
            speed_time_set(1);
            EXPECT_EQ(speed_discard(vs.get(), &other, AVDISCARD_DEFAULT), AVDISCARD_NONKEY);
            key.pts += 1000;
            EXPECT_EQ(speed_discard(vs.get(), &key, AVDISCARD_DEFAULT), AVDISCARD_DEFAULT);
            EXPECT_FALSE(speed_keeps_late_picture(vs.get()));
        }
    }
}

// When every picture comes late, one still goes on every tenth of a second, so
// that the picture moves on; at 1x a late one never does.
TEST_F(SpeedTest, WhenEveryPictureIsLateOneATenthOfASecondIsStillShown)
{
    for (double speed : {1.0, 4.0}) {
        SCOPED_TRACE(speed);
        speed_time_set(speed);
        auto vs = make_playback(-1, 0, SYNC_AUDIO);
        speed_picture_queued(vs.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_EQ(speed_keeps_late_picture(vs.get()), speed > 1);
    }
}

// The decoder's pictures trail its packets: how far counts in the lag, so that a
// decoder whose packets are in time but whose pictures come out a whole
// interval late skips to the next key frame.
TEST_F(SpeedTest, HowFarThePicturesTrailThePacketsCountsInTheLag)
{
    speed_time_set(8);
    AVStream stream = {};
    stream.time_base = AVRational{1, 1000};
    auto vs = make_playback(-1, 0, SYNC_AUDIO);
    vs->video_stream = &stream;
    AVPacket key = {};
    key.flags = AV_PKT_FLAG_KEY;
    for (int t : {10, 11}) {
        free_clock_set(vs.get(), t - 0.1);
        key.pts = t * 1000;
        speed_discard(vs.get(), &key, AVDISCARD_DEFAULT);
    }
    AVPacket other = {};
    other.pts = 11600;
    free_clock_set(vs.get(), 11.5); // the packet is ahead of the clock
    EXPECT_EQ(speed_discard(vs.get(), &other, AVDISCARD_DEFAULT), AVDISCARD_DEFAULT);
    speed_thins_picture(vs.get(), 10.3); // but its pictures come out 1.3 s behind it
    other.pts = 11640;
    EXPECT_EQ(speed_discard(vs.get(), &other, AVDISCARD_DEFAULT), AVDISCARD_NONKEY);
}

// Above 1x no more pictures are kept than a screen shows (60 a second of wall
// time): at 8x every fourth of 30 a second, at 2x all of them.
TEST_F(SpeedTest, PicturesCloserThanAScreenShowsAreDroppedBeforeConversion)
{
    struct Case {
        double speed;
        bool landing;
        int kept; // of 30 pictures at 30 a second
    } cases[] = {{8, false, 8},  {16, false, 4}, {4, false, 15},
                 {2, false, 30}, {1, false, 30}, {8, true, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << "x" << (c.landing ? " landing" : ""));
        speed_time_set(c.speed);
        auto vs = make_playback(-1, 0, SYNC_AUDIO);
        vs->video_landing_serial = c.landing ? 1 : 0;
        int kept = 0;
        for (int i = 0; i < 30; ++i)
            kept += speed_thins_picture(vs.get(), 5 + i / 30.0) ? 0 : 1;
        EXPECT_EQ(kept, c.kept);
        EXPECT_FALSE(speed_thins_picture(vs.get(), 2.0)) << "back in time (a seek): kept";
    }
}

// Above 1x each picture shown hands the map every fix passed since the picture
// before it, so that the trace keeps every fix however few pictures are shown;
// at 1x, after a seek and over a jump the picture's own match stands.
TEST_F(SpeedTest, TheTraceGetsEveryFixThePicturesPassed)
{
    GpsTrack track;
    for (int i = 0; i <= 20; ++i) {
        GpsFix f;
        f.time_us = int64_t(i) * 100000; // 10 a second
        f.latitude = 10 + i * 0.0001;
        f.longitude = 20;
        track.fixes.push_back(f);
    }
    const auto cursor = track_cursor_make(std::move(track), nullptr, "", 0);
    struct Case {
        const char* what;
        double speed;
        int64_t previous_us, picture_us;
        bool landing;
        bool handled;
        std::vector<size_t> fixes;
    } cases[] = {
        {"thinned at 8x: the four fixes passed", 8, 133333, 533333, false, true, {2, 3, 4, 5}},
        {"up to the one the picture matches", 8, 533333, 610000, false, true, {6}},
        {"none passed", 8, 610000, 620000, false, true, {}},
        {"1x: the picture's own match", 1, 133333, 533333, false, false, {}},
        {"back in time", 8, 533333, 133333, false, false, {}},
        {"a seek's landing", 8, 133333, 533333, true, false, {}},
        {"a jump", 8, 0, 40000000, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        speed_time_set(c.speed);
        bool handled = false;
        std::vector<size_t> got;
        for (const TraceFix& f :
             speed_trace_fixes(*cursor, c.previous_us, c.picture_us, c.landing, &handled))
            got.push_back(f.index);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(got, c.fixes);
    }
    // With the track shifted by +1 s a fix stamped t belongs to the picture at t + 1 s.
    track_cursor_set_shift(cursor.get(), 1000000);
    std::vector<size_t> shifted;
    for (const TraceFix& f : trace_fixes_between(*cursor, 1100000, 1300000, 64))
        shifted.push_back(f.index);
    EXPECT_EQ(shifted, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(trace_fixes_between(*cursor, 0, 3000000, 3).back().index, 19u)
        << "the latest when there are more";
}

// Through the real demux thread and decoder at 8x, with a clock the decoder can
// never catch (the free clock before any picture anchors it): once the key-frame
// interval is known (at the second key frame, 1 s) only key frames are decoded;
// the first group is decoded whole but thinned to what a screen shows.
class SpeedDecodingTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine_seams.video_consumer = decode_only_consumer;
        engine.settings.an = 1;
        decode_log().clear();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        speed_time_set(1);
    }
};

TEST_F(SpeedDecodingTest, AtEightTimesBehindTheClockOnlyKeyFramesAreDecoded)
{
    for (double speed : {8.0, 16.0}) {
        SCOPED_TRACE(speed);
        decode_log().clear();
        speed_time_set(speed);
        RecordingWindow w;
        w.set_path(media("h264_aac_25.mp4"));
        player_start(&w);
        ASSERT_TRUE(w.wait_stopped(1, 10000)) << "ends by itself once decoded";
        player_join_event_loop();
        const std::vector<double> times = decode_log().copy();
        ASSERT_FALSE(times.empty());
        std::vector<double> later;
        int first_group = 0;
        for (double t : times) {
            if (t < 1 - 0.002)
                first_group++;
            else
                later.push_back(t);
        }
        EXPECT_EQ(later, (std::vector<double>{1, 2})) << "key frames at 1 and 2 s only";
        EXPECT_GT(first_group, 0);
        EXPECT_LT(first_group, 25) << "thinned";
    }
}

} // namespace
