// Shared pieces of the engine tests: a window that records what the engine tells
// it, bounded waits, and a fixture that runs every test on SDL's dummy drivers
// with the engine's defaults restored afterwards.
#pragma once
#include "engine.h"
#include "engine_seams.h"
#include "engine_settings.h"
#include "player_window.h"
#include "video_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

inline std::string media(const char* name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/media/" + name;
}

// Polls `done` every millisecond for at most `ms`; true when it came true.
inline bool wait_until(const std::function<bool()>& done, int ms = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A video consumer that decodes every picture at full speed and keeps only its
// time (seconds), so whole files decode in a fraction of their length.
// The decoder's name and thread count are taken on the decoder thread, which the
// playback keeps alive while it runs (a test thread could find it freed).
struct DecodeLog {
    std::mutex mutex;
    std::vector<double> times;
    std::string codec;
    int threads = 0;
    void clear()
    {
        std::lock_guard<std::mutex> l(mutex);
        times.clear();
        codec.clear();
        threads = 0;
    }
    void opened(const AVCodecContext* ctx)
    {
        std::lock_guard<std::mutex> l(mutex);
        codec = ctx->codec->name;
        threads = ctx->thread_count;
    }
    std::string codec_name()
    {
        std::lock_guard<std::mutex> l(mutex);
        return codec;
    }
    int thread_count()
    {
        std::lock_guard<std::mutex> l(mutex);
        return threads;
    }
    size_t size()
    {
        std::lock_guard<std::mutex> l(mutex);
        return times.size();
    }
    std::vector<double> copy()
    {
        std::lock_guard<std::mutex> l(mutex);
        return times;
    }
};
inline DecodeLog& decode_log()
{
    static DecodeLog log;
    return log;
}
inline int decode_only_consumer(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    decode_log().opened(vs->video_codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t pts = 0;
    int ret;
    while ((ret = decode_next_picture(vs, frame, &pts, packet)) >= 0) {
        if (ret == 1) {
            std::lock_guard<std::mutex> l(decode_log().mutex);
            decode_log().times.push_back(double(pts) * av_q2d(vs->video_stream->time_base));
        }
        av_frame_unref(frame);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    return 0;
}

class RecordingWindow : public PlayerWindow
{
  public:
    void SetTotalDuration(int64_t duration_us) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        durations_.push_back(duration_us);
    }
    void SetElapsedTime(double position_ms, const char* text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        elapsed_.push_back({position_ms, text ? text : ""});
    }
    void PostTracePoint(float longitude, float latitude) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        trace_.push_back({longitude, latitude});
    }
    // Empties the path as the window does when it handles a refused file's notice.
    void PostPlayerStopped(bool input_refused) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (input_refused)
            play_path[0] = '\0';
        stopped_++;
    }
    void ShowMessageBox(const char* text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(text);
    }

    void set_path(const std::string& path)
    {
        std::snprintf(play_path, sizeof play_path, "%s", path.c_str());
    }
    int stopped()
    {
        std::lock_guard<std::mutex> l(mutex_);
        return stopped_;
    }
    std::vector<int64_t> durations()
    {
        std::lock_guard<std::mutex> l(mutex_);
        return durations_;
    }
    std::vector<std::string> messages()
    {
        std::lock_guard<std::mutex> l(mutex_);
        return messages_;
    }
    struct Elapsed {
        double ms;
        std::string text;
    };
    std::vector<Elapsed> elapsed()
    {
        std::lock_guard<std::mutex> l(mutex_);
        return elapsed_;
    }
    struct Point {
        float longitude, latitude;
    };
    std::vector<Point> trace()
    {
        std::lock_guard<std::mutex> l(mutex_);
        return trace_;
    }

    // Waits until at least `n` stopped notices arrived.
    bool wait_stopped(int n = 1, int ms = 8000)
    {
        return wait_until([&] { return stopped() >= n; }, ms);
    }

  private:
    std::mutex mutex_;
    int stopped_ = 0;
    std::vector<int64_t> durations_;
    std::vector<std::string> messages_;
    std::vector<Elapsed> elapsed_;
    std::vector<Point> trace_;
};

class EngineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        av_log_set_level(AV_LOG_QUIET);
        engine_settings_reset();
        engine_seams_reset();
        engine.settings.stats = 0;
        engine_seams.exit_process = [](int status) { exit_status() = status; };
        engine_seams.exit_on_signal = [](int status) { exit_status() = status; };
        exit_status() = -1;
        engine.player_window = nullptr;
    }
    void TearDown() override
    {
        // Never leave a playback behind for the next test.
        if (engine.current_playback) {
            player_stop();
            wait_until([] { return engine.current_playback.load() == nullptr; });
        }
        player_join_event_loop();
        engine.player_window = nullptr; // this test's window dies with the test
        engine_settings_reset();
        engine_seams_reset();
    }
    static int& exit_status()
    {
        static int status = -1;
        return status;
    }

    RecordingWindow window;
};
