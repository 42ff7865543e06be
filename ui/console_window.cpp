#include "console_window.h"

#include "engine.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void ConsoleWindow::SetTotalDuration(int64_t duration_us)
{
    const int64_t s = duration_us / 1000000;
    std::printf("duration: %02d:%02d:%02d (%" PRId64 " us)\n", int(s / 3600), int(s / 60 % 60),
                int(s % 60), duration_us);
    std::fflush(stdout);
    std::lock_guard<std::mutex> lock(mutex_);
    has_duration_ = true;
    changed_.notify_all();
}

void ConsoleWindow::SetElapsedTime(double position_ms, const char* text)
{
    (void)position_ms;
    (void)text;
}

void ConsoleWindow::PostTracePoint(float longitude, float latitude)
{
    (void)longitude;
    (void)latitude;
}

void ConsoleWindow::PostPlayerStopped(bool input_refused)
{
    (void)input_refused; // the path is not used again
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

void ConsoleWindow::ShowMessageBox(const char* text)
{
    std::fprintf(stderr, "wayloom: %s\n", text);
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
}

bool ConsoleWindow::WaitForDuration(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [&] { return has_duration_ || stopped_; });
    return has_duration_;
}

bool ConsoleWindow::WaitForStopped(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return stopped_; });
}

int RunConsolePlayback(const char* path)
{
    // With a display the file plays in SDL's own window, sized to the picture, until
    // it ends (or Escape/q, or Ctrl-C). Without one the engine runs on SDL's dummy
    // driver and only reports what it opened.
    const bool display = std::getenv("DISPLAY") != nullptr;
    if (!display)
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    ConsoleWindow window;
    // The engine reads its path from a 500-byte buffer: a longer one is
    // refused whole, as the window refuses it, never cut to another name.
    const size_t length = std::strlen(path);
    if (length >= sizeof window.play_path) {
        window.ShowMessageBox("文件路径太长，无法打开该文件！");
        std::fprintf(stderr, "%s: path too long (%zu bytes, at most %zu)\n", path, length,
                     sizeof window.play_path - 1);
        std::printf("status: could not play the file\n");
        return 1;
    }
    std::memcpy(window.play_path, path, length + 1);
    window.play_state = PLAY_STATE_PLAYING;
    window.video_area_ready = display ? 1 : 0;
    player_start(&window);
    const bool opened = window.WaitForDuration(20000);
    std::printf("status: %s\n", opened ? "playing" : "could not play the file");
    std::fflush(stdout);
    if (!display || !opened)
        player_stop();
    while (!window.WaitForStopped(1000)) {
    }
    player_join_event_loop();
    std::printf("status: stopped\n");
    return opened ? 0 : 1;
}
