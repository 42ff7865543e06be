// Sound through SDL's disk driver: pitch and continuity of a tone, channel
// negotiation, a mid-stream rate change, and picture/sound sync in both clock modes.
#include "audio_output.h"
#include "clocks.h"
#include "engine_test_support.h"
#include "player_commands.h"
#include "volume.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavutil/time.h>
}

namespace
{

struct Output {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
};

class AudioTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        out_path = std::string("/tmp/wayloom_audio_") + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out_path.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1); // as fast as the callback delivers
        unsetenv("SDL_AUDIO_CHANNELS");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        unsetenv("SDL_AUDIO_CHANNELS");
        std::remove(out_path.c_str());
    }

    // Plays an audio-only file to its end (it ends once its last sound has gone to
    // the device) and returns what came out: the whole sound, then some silence.
    Output play_tone(const char* file)
    {
        // The device format is taken in the callback, while the playback surely lives.
        device_format() = {0, 0};
        engine_seams.audio_consumer = [](void* user, Uint8* stream, int len) {
            const auto* vs = static_cast<VideoState*>(user);
            device_format() = {vs->audio_target.sample_rate, vs->audio_target.channels};
            audio_output_callback(user, stream, len);
        };
        window.set_path(media(file));
        player_start(&window);
        Output out;
        EXPECT_TRUE(wait_until([&] { return device_format().load().rate != 0; }));
        out.rate = device_format().load().rate;
        out.channels = device_format().load().channels;
        EXPECT_TRUE(window.wait_stopped(1, 15000));
        player_join_event_loop();
        std::ifstream f(out_path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
        out.samples.resize(bytes.size() / 2);
        std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * 2);
        return out;
    }

    std::string out_path;
    struct DeviceFormat {
        int rate, channels;
    };
    static std::atomic<DeviceFormat>& device_format()
    {
        static std::atomic<DeviceFormat> format{DeviceFormat{0, 0}};
        return format;
    }
};

// Index of the first sample frame whose channel `c` is loud.
size_t sound_start(const Output& o, int c)
{
    for (size_t i = 0; i * o.channels + c < o.samples.size(); i++)
        if (std::abs(o.samples[i * o.channels + c]) > 1000)
            return i;
    return o.samples.size();
}

// The first sample frame whose channel `c` is above `level`.
size_t sound_start_at(const Output& o, int c, int level)
{
    for (size_t i = 0; i * o.channels + c < o.samples.size(); i++)
        if (std::abs(o.samples[i * o.channels + c]) > level)
            return i;
    return o.samples.size();
}

// One past the last sample frame whose channel `c` is above `level`; 0 when none.
size_t sound_end(const Output& o, int c, int level)
{
    for (size_t i = o.samples.size() / o.channels; i > 0; i--)
        if (std::abs(o.samples[(i - 1) * o.channels + c]) > level)
            return i;
    return 0;
}

// Zero crossings per second of channel `c` over [from, from + seconds).
double crossings_per_second(const Output& o, int c, double from, double seconds)
{
    const size_t a = size_t(from * o.rate), b = size_t((from + seconds) * o.rate);
    int crossings = 0;
    for (size_t i = a + 1; i < b && i * o.channels + c < o.samples.size(); i++) {
        const int16_t p = o.samples[(i - 1) * o.channels + c], q = o.samples[i * o.channels + c];
        crossings += (p < 0) != (q < 0);
    }
    return crossings / seconds;
}

// True when every 5 ms of channel `c` over the span carries sound (no gap): each
// window's peak is at least half the typical peak.
bool no_gaps(const Output& o, int c, double from, double seconds)
{
    const size_t window = size_t(o.rate / 200);
    const size_t a = size_t(from * o.rate), b = size_t((from + seconds) * o.rate);
    std::vector<int> peaks;
    for (size_t w = a; w + window <= b; w += window) {
        int peak = 0;
        for (size_t i = w; i < w + window && i * o.channels + c < o.samples.size(); i++)
            peak = std::max(peak, std::abs(int(o.samples[i * o.channels + c])));
        peaks.push_back(peak);
    }
    if (peaks.empty())
        return false;
    std::vector<int> sorted = peaks;
    std::sort(sorted.begin(), sorted.end());
    const int typical = sorted[sorted.size() / 2];
    return typical > 500 && sorted.front() >= typical / 2;
}

TEST_F(AudioTest, ToneComesOutAtDeviceRateWithRightPitchAndNoGaps)
{
    const Output o = play_tone("tone_1k.m4a");
    ASSERT_EQ(o.rate, 44100);
    ASSERT_EQ(o.channels, 1);
    const double start = double(sound_start(o, 0)) / o.rate;
    ASSERT_GT(o.samples.size(), size_t((start + 2.5) * o.rate)) << "the whole tone came out";
    EXPECT_NEAR(crossings_per_second(o, 0, start + 0.2, 2.0), 2000, 20);
    EXPECT_TRUE(no_gaps(o, 0, start + 0.1, 2.6));
}

// The peak of channel 0 over [from, from + seconds).
int peak_of(const Output& o, double from, double seconds)
{
    int peak = 0;
    for (size_t i = size_t(from * o.rate);
         i < size_t((from + seconds) * o.rate) && i * o.channels < o.samples.size(); i++)
        peak = std::max(peak, std::abs(int(o.samples[i * o.channels])));
    return peak;
}

TEST_F(AudioTest, VolumeScalesTheToneAndMuteSilencesIt)
{
    const Output full = play_tone("tone_1k.m4a");
    const double start = double(sound_start(full, 0)) / full.rate;
    const int full_peak = peak_of(full, start + 0.2, 2.0);
    ASSERT_GT(full_peak, 2000);

    struct Case {
        int volume;
        bool muted;
        double ratio;
    } cases[] = {{50, false, 0.5}, {20, false, 0.2}, {100, true, 0.0}};
    for (const Case& c : cases) {
        player_set_volume(c.volume);
        player_set_muted(c.muted);
        const Output o = play_tone("tone_1k.m4a");
        // Each output is measured from where its own sound starts: the silence
        // before it varies (the disk driver here writes silent buffers as fast as
        // it can while the device waits to be unpaused), as does the one after it.
        const size_t full_length =
            sound_end(full, 0, full_peak / 4) - sound_start_at(full, 0, full_peak / 4);
        double from = start;
        if (c.muted) {
            EXPECT_GE(o.samples.size() / size_t(o.channels), full_length) << "as long as the sound";
        } else {
            // The same length of sound came out: only its level changed.
            const int level = int(c.ratio * full_peak) / 4;
            const size_t first = sound_start_at(o, 0, level);
            const size_t length = sound_end(o, 0, level) - first;
            EXPECT_NEAR(double(length), double(full_length), 0.01 * o.rate) << c.volume;
            from =
                start + (double(first) - double(sound_start_at(full, 0, full_peak / 4))) / o.rate;
        }
        EXPECT_NEAR(peak_of(o, from + 0.2, 2.0), c.ratio * full_peak, 0.02 * full_peak + 2)
            << c.volume << (c.muted ? " muted" : "");
        if (!c.muted) {
            EXPECT_NEAR(crossings_per_second(o, 0, from + 0.2, 2.0), 2000, 20) << "the pitch stays";
        }
    }
    player_set_volume(kVolumeMax);
    player_set_muted(false);
}

// At another speed the 3 s tone goes through the tempo filter: it lasts 3 s over
// the speed and keeps its 1 kHz pitch; beyond the band it is muted and the
// playback still ends.
TEST_F(AudioTest, AtAnotherSpeedTheToneLastsItsLengthOverTheSpeedAtItsPitch)
{
    struct Case {
        double speed;
        bool heard;
    } cases[] = {{2, true}, {1.5, true}, {0.5, true}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        player_set_speed(c.speed); // no playback: taken at once, for the next one
        const Output o = play_tone("tone_1k.m4a");
        player_set_speed(1);
        if (!c.heard) {
            EXPECT_EQ(sound_start_at(o, 0, 200), o.samples.size()) << "muted";
            continue;
        }
        const size_t first = sound_start_at(o, 0, 2000);
        const size_t length = sound_end(o, 0, 2000) - first;
        EXPECT_NEAR(double(length) / o.rate, 3 / c.speed, 0.12) << "duration";
        const double from = double(first) / o.rate + 0.1;
        EXPECT_NEAR(crossings_per_second(o, 0, from, 3 / c.speed - 0.3), 2000, 30)
            << "the pitch stays";
    }
}

TEST_F(AudioTest, SixChannelsForcedToStereoComeOutAsStereo)
{
    setenv("SDL_AUDIO_CHANNELS", "2", 1);
    const Output o = play_tone("tone_1k_6ch.m4a");
    ASSERT_EQ(o.channels, 2);
    EXPECT_EQ(o.rate, 48000);
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(c);
        const double start = double(sound_start(o, c)) / o.rate;
        EXPECT_NEAR(crossings_per_second(o, c, start + 0.2, 2.0), 2000, 20);
        EXPECT_TRUE(no_gaps(o, c, start + 0.1, 2.5)) << "the centre is mixed into both sides";
    }
}

TEST_F(AudioTest, RateChangeMidStreamIsResampledOn)
{
    const Output o = play_tone("tone_rate_change.ts");
    ASSERT_EQ(o.rate, 44100);
    const double start = double(sound_start(o, 0)) / o.rate;
    EXPECT_NEAR(crossings_per_second(o, 0, start + 0.2, 1.5), 2000, 20) << "44.1 kHz part";
    ASSERT_GT(o.samples.size(), size_t((start + 3.8) * o.rate)) << "the 22.05 kHz part came out";
    EXPECT_NEAR(crossings_per_second(o, 0, start + 2.4, 1.3), 2000, 20) << "22.05 kHz part";
}

TEST_F(AudioTest, NoSoundDeviceKeepsPicturesGoing)
{
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    window.video_width = 320;
    window.video_height = 240;
    window.video_area_ready = 1;
    // Counted by the display itself (the playback ends and is freed on its own).
    static std::atomic<int> shown, audio_index;
    shown = 0;
    audio_index = 0;
    engine_seams.picture_shown = [](VideoState* vs, const QueuedPicture*) {
        audio_index = vs->audio_stream_index.load();
        shown++;
    };
    window.set_path(media("h264_aac_25.mp4"));
    player_start(&window);
    ASSERT_TRUE(wait_until([&] { return shown > 5; })) << "pictures play";
    EXPECT_EQ(audio_index.load(), -1);
    EXPECT_TRUE(window.messages().empty());
    ASSERT_TRUE(window.wait_stopped(1, 10000)) << "and end with the file";
}

// Picture/sound offsets of the flash-and-beep clip: for each flash, the time its
// beep is heard minus the time the flash was shown. The beep is found in the data
// handed to SDL; as the engine's clock assumes, a buffer filled now starts to be
// heard once the one already queued has played.
class AvSyncTest : public AudioTest
{
  protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        setenv("SDL_DISKAUDIODELAY", "23", 1); // about one 1024-sample buffer: real time
        engine_seams.audio_consumer = probe_callback;
        beeps().clear();
        silent_run() = 0;
        window.video_width = 320;
        window.video_height = 240;
        window.video_area_ready = 1;
    }

    static std::vector<double>& beeps()
    {
        static std::vector<double> b;
        return b;
    }
    static long& silent_run()
    {
        static long n = 0;
        return n;
    }
    static std::mutex& beep_mutex()
    {
        static std::mutex m;
        return m;
    }

    static void probe_callback(void* user, Uint8* stream, int len)
    {
        const int64_t now = av_gettime();
        audio_output_callback(user, stream, len);
        auto* vs = static_cast<VideoState*>(user);
        const int channels = vs->audio_target.channels;
        const double bytes_per_second = 2.0 * channels * vs->audio_target.sample_rate;
        const auto* s = reinterpret_cast<const int16_t*>(stream);
        for (int i = 0; i < len / 2; i += channels) {
            if (std::abs(s[i]) > 3000) {
                if (silent_run() > vs->audio_target.sample_rate / 2) {
                    const double heard =
                        double(now) / 1e6 +
                        (double(vs->audio_device_bytes) + i * 2) / bytes_per_second;
                    std::lock_guard<std::mutex> l(beep_mutex());
                    beeps().push_back(heard);
                }
                silent_run() = 0;
            } else {
                silent_run()++;
            }
        }
    }

    // Plays the clip, returns the offsets (s) of flashes 1..5 (of those shown after
    // `action`, run once 2.3 s into the clip, when one is given).
    std::vector<double> offsets(const std::function<void()>& action = nullptr)
    {
        // Played without end and stopped at 5.5 s, so the playback polled below is
        // never freed under the poll.
        engine.settings.loop = 0;
        window.set_path(media("flash_beep.mp4"));
        player_start(&window);
        std::vector<std::pair<double, double>> flashes; // pts, wall time shown
        double last = -1;
        bool acted = !action;
        wait_until(
            [&] {
                VideoState* vs = engine.current_playback;
                if (!vs)
                    return window.stopped() > 0;
                const double pts = vs->video_clock_pts;
                if (acted && pts > 5.5 && pts < 6)
                    return true;
                if (!acted && pts > 2.3 && pts < 3) {
                    acted = true;
                    action();
                    flashes.clear();
                    last = -1;
                    return false;
                }
                if (pts != last) {
                    last = pts;
                    const double frac = pts - std::floor(pts + 1e-6);
                    if (pts > 0.5 && frac < 0.01)
                        flashes.push_back({pts, double(av_gettime()) / 1e6});
                }
                return window.stopped() > 0;
            },
            15000);
        player_stop();
        EXPECT_TRUE(window.wait_stopped());
        player_join_event_loop();
        std::vector<double> result;
        std::lock_guard<std::mutex> l(beep_mutex());
        for (const auto& f : flashes) {
            double best = 1e9;
            for (double b : beeps())
                if (std::abs(b - f.second) < std::abs(best))
                    best = b - f.second;
            if (std::abs(best) < 0.5)
                result.push_back(best);
        }
        return result;
    }

    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const double m = v.empty() ? NAN : v[v.size() / 2];
        std::printf("A/V offsets: %zu, median %.1f ms\n", v.size(), m * 1000);
        return m;
    }
};

TEST_F(AvSyncTest, AudioMasterKeepsBeepWithFlash)
{
    const std::vector<double> d = offsets();
    ASSERT_GE(d.size(), 3u) << "flashes and beeps were paired";
    EXPECT_LT(std::abs(median(d)), 0.040) << "median offset " << median(d);
}

TEST_F(AvSyncTest, VideoMasterBringsSoundToThePictures)
{
    engine.settings.sync = SYNC_VIDEO;
    std::vector<double> d = offsets();
    ASSERT_GE(d.size(), 3u);
    d.erase(d.begin()); // after the first seconds
    // The compensation only acts once the averaged difference reaches two device
    // buffers (46 ms for 1024 samples at 44.1 kHz); an offset below that is left as
    // the start-up made it, so that is the bound it keeps.
    EXPECT_LT(std::abs(median(d)), 2.0 * 1024 / 44100) << "median offset " << median(d);
}

TEST_F(AvSyncTest, PauseKeepsSync)
{
    const std::vector<double> d = offsets([] {
        player_toggle_pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        player_toggle_pause();
    });
    ASSERT_GE(d.size(), 2u) << "flashes after the pause";
    EXPECT_LT(std::abs(median(d)), 0.040) << "median offset " << median(d);
}

TEST_F(AvSyncTest, SeekKeepsSync)
{
    const std::vector<double> d = offsets([] { player_seek_to(1000); });
    ASSERT_GE(d.size(), 3u) << "flashes 1 to 5 again after the seek back";
    EXPECT_LT(std::abs(median(d)), 0.040) << "median offset " << median(d);
}

TEST(AudioRules, VolumeCopyScalesSignedSamples)
{
    const int16_t in[] = {0, 1000, -1000, 32767, -32768, 3, -3};
    struct Case {
        int volume;
        bool muted;
        std::vector<int16_t> out;
    } cases[] = {
        {100, false, {0, 1000, -1000, 32767, -32768, 3, -3}},
        {50, false, {0, 500, -500, 16383, -16384, 1, -2}},
        {0, false, {0, 0, 0, 0, 0, 0, 0}},
        {100, true, {0, 0, 0, 0, 0, 0, 0}},
        {150, false, {0, 1000, -1000, 32767, -32768, 3, -3}}, // held at the maximum
    };
    for (const Case& c : cases) {
        player_set_volume(c.volume);
        player_set_muted(c.muted);
        std::vector<int16_t> out(std::size(in));
        audio_copy_at_volume(reinterpret_cast<uint8_t*>(out.data()),
                             reinterpret_cast<const uint8_t*>(in), int(sizeof in));
        EXPECT_EQ(out, c.out) << c.volume << (c.muted ? " muted" : "");
    }
    player_set_volume(-5);
    EXPECT_EQ(player_volume(), 0);
    player_set_volume(kVolumeMax);
    player_set_muted(false);
}

TEST(AudioRules, SampleRingWrapsAround)
{
    auto* vs = new VideoState{};
    std::vector<int16_t> chunk(1000);
    for (size_t i = 0; i < chunk.size(); i++)
        chunk[i] = int16_t(i);
    vs->sample_ring_index = SAMPLE_RING_SIZE - 300;
    record_samples(vs, chunk.data(), int(chunk.size() * 2));
    EXPECT_EQ(vs->sample_ring_index, 700);
    EXPECT_EQ(vs->sample_ring[SAMPLE_RING_SIZE - 1], 299);
    EXPECT_EQ(vs->sample_ring[0], 300);
    delete vs;
}

TEST(AudioRules, CorrectionOnlyWhenAnotherClockLeadsAfterWarmUp)
{
    auto* vs = new VideoState{};
    AVStream fake_stream{};
    vs->audio_source.sample_rate = 44100;
    vs->sync_diff_coef = std::exp(std::log(0.01) / 20);
    vs->sync_diff_threshold = 0.05;
    vs->master_clock_kind = SYNC_AUDIO; // audio master: never corrected
    vs->audio_stream = &fake_stream;
    EXPECT_EQ(correct_audio_samples(vs, 1024), 1024);

    // Video master, audio 0.1 s ahead of it.
    vs->master_clock_kind = SYNC_VIDEO;
    vs->video_stream = &fake_stream;
    vs->paused = 1; // clocks read their stored values
    vs->audio_clock_pts = 10.1;
    vs->video_clock_pts = 10.0;
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(correct_audio_samples(vs, 1024), 1024) << "warm-up " << i;
    EXPECT_EQ(correct_audio_samples(vs, 1024), 1024 * 110 / 100) << "lengthened, at most 10 %";
    vs->audio_clock_pts = 20.0; // 10 s apart: reset, no correction
    EXPECT_EQ(correct_audio_samples(vs, 1024), 1024);
    EXPECT_EQ(vs->sync_diff_count, 0);
    vs->audio_stream = nullptr;
    vs->video_stream = nullptr;
    delete vs;
}

} // namespace
