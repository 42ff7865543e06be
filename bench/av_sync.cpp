// bench/av_sync: plays the flash-and-beep clip (a white picture and a 40 ms beep
// together at every whole second) once per clock mode and prints how far each
// beep is from its flash:
//   av_sync CLIP [MODES]   (MODES: sync values, default "012")
//   -> "sync 0 (audio master): median 8.1 ms, worst 31.0 ms, 58 flashes"
// Offset = time the beep is heard - time its flash goes to the screen; positive:
// sound late. A flash is seen in the luma of the shown picture, at the moment the
// display hands it to SDL (the engine's picture_shown seam); a beep in the data
// handed to the audio device, heard once the buffer already queued has played
// (the device model the engine's audio clock uses). The first two seconds (the
// start-up, where the video-master compensation has not acted yet) are left out.
#include "audio_output.h"
#include "bench_window.h"
#include "engine.h"
#include "engine_seams.h"
#include "engine_settings.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/time.h>
}

namespace
{

constexpr double SKIP_SECONDS = 2.0;

std::mutex marks_mutex;
std::vector<double> flashes;   // wall-clock seconds a flash picture was shown
std::vector<double> beeps;     // wall-clock seconds a beep starts to be heard
bool last_white = false;       // event-loop thread only
long silent_run = 0;           // audio thread only
int64_t first_callback_us = 0; // audio thread only until the playback ends
int64_t last_callback_us = 0;
int64_t frames_before_last = 0; // sample frames handed over before the last callback
int last_len_frames = 0;
int device_rate = 0; // nominal, as granted

void on_picture_shown(VideoState*, const QueuedPicture* picture)
{
    const double now = double(av_gettime()) / 1e6;
    SDL_Overlay* o = picture->overlay;
    if (SDL_LockYUVOverlay(o) < 0)
        return;
    const int white = o->pixels[0][(o->h / 2) * o->pitches[0] + o->w / 2] > 200;
    SDL_UnlockYUVOverlay(o);
    if (white && !last_white && picture->pts >= SKIP_SECONDS - 0.5) {
        std::lock_guard<std::mutex> l(marks_mutex);
        flashes.push_back(now);
    }
    last_white = white;
}

void probe_callback(void* user, Uint8* stream, int len)
{
    const int64_t now = av_gettime();
    audio_output_callback(user, stream, len);
    auto* vs = static_cast<VideoState*>(user);
    const int channels = vs->audio_target.channels;
    const double bytes_per_second = 2.0 * channels * vs->audio_target.sample_rate;
    // The device's real pace: frames handed over per second of wall clock.
    device_rate = vs->audio_target.sample_rate;
    if (!first_callback_us)
        first_callback_us = now;
    else
        frames_before_last += last_len_frames;
    last_callback_us = now;
    last_len_frames = len / (2 * channels);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    for (int i = 0; i < len / 2; i += channels) {
        if (std::abs(s[i]) > 3000) {
            if (silent_run > vs->audio_target.sample_rate / 2) {
                const double heard =
                    double(now) / 1e6 + (double(vs->audio_device_bytes) + i * 2) / bytes_per_second;
                std::lock_guard<std::mutex> l(marks_mutex);
                beeps.push_back(heard);
            }
            silent_run = 0;
        } else {
            silent_run++;
        }
    }
}

const char* mode_name(int sync)
{
    switch (sync) {
    case 0:
        return "audio master";
    case 1:
        return "video master";
    default:
        return "external clock";
    }
}

struct Result {
    double median_ms, worst_ms;
    size_t count;
    double device_hz; // measured pace of the audio device
};

Result play_once(const char* clip, int sync)
{
    {
        std::lock_guard<std::mutex> l(marks_mutex);
        flashes.clear();
        beeps.clear();
    }
    last_white = false;
    silent_run = 0;
    first_callback_us = last_callback_us = frames_before_last = 0;
    last_len_frames = device_rate = 0;
    engine_settings_reset();
    engine_seams_reset();
    engine.settings.stats = 0;
    engine.settings.sync = SyncMode(sync);
    engine_seams.audio_consumer = probe_callback;
    engine_seams.picture_shown = on_picture_shown;

    BenchWindow window;
    window.video_width = 320;
    window.video_height = 240;
    window.video_area_ready = 1;
    std::snprintf(window.play_path, sizeof window.play_path, "%s", clip);
    player_start(&window);
    {
        window.WaitStopped();
    }
    player_join_event_loop();
    engine.player_window = nullptr;

    std::vector<double> offsets;
    std::lock_guard<std::mutex> l(marks_mutex);
    for (double f : flashes) {
        double best = 1e9;
        for (double b : beeps)
            if (std::abs(b - f) < std::abs(best))
                best = b - f;
        if (std::abs(best) < 0.5)
            offsets.push_back(best * 1000);
    }
    const double pace =
        last_callback_us > first_callback_us
            ? double(frames_before_last) * 1e6 / double(last_callback_us - first_callback_us)
            : NAN;
    if (offsets.empty())
        return {NAN, NAN, 0, pace};
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    double worst = 0;
    for (double d : offsets)
        worst = std::max(worst, std::abs(d));
    return {sorted[sorted.size() / 2], worst, offsets.size(), pace};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: av_sync CLIP [MODES]\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const std::string modes = argc > 2 ? argv[2] : "012";
    bool first = true;
    Result audio_master{NAN, NAN, 0, NAN};
    for (char m : modes) {
        if (m < '0' || m > '2')
            continue;
        const int sync = m - '0';
        const Result r = play_once(argv[1], sync);
        std::printf("sync %d (%s): median %.1f ms, worst %.1f ms, %zu flashes; "
                    "device pace %.0f Hz of %d\n",
                    sync, mode_name(sync), r.median_ms, r.worst_ms, r.count, r.device_hz,
                    device_rate);
        std::fflush(stdout);
        if (first)
            audio_master = r;
        first = false;
    }
    // One summary line for bench/run_all: the first mode run (the default, audio
    // master, unless MODES says otherwise).
    std::printf("wayloom: median %.1f ms, worst %.1f ms (sync %c)\n", audio_master.median_ms,
                audio_master.worst_ms, modes.empty() ? '0' : modes[0]);
    return 0;
}
