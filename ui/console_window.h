// A window for the command line: the engine's reports go to standard output and
// its message boxes to standard error. Used by `wayloom FILE` until the main
// window takes over.
#pragma once
#include "player_window.h"

#include <condition_variable>
#include <mutex>

class ConsoleWindow : public PlayerWindow
{
  public:
    // Demux thread.
    void SetTotalDuration(int64_t duration_us) override;
    // Event-loop thread.
    void SetElapsedTime(double position_ms, const char* text) override;
    // Event-loop thread; nothing to show without a map.
    void PostTracePoint(float longitude, float latitude) override;
    // Event-loop thread, or the caller of player_stop.
    void PostPlayerStopped(bool input_refused) override;
    // Any engine thread.
    void ShowMessageBox(const char* text) override;

    // Waits (main thread) until the duration arrived or the engine stopped, or
    // `timeout_ms` passed; true when the duration arrived.
    bool WaitForDuration(int timeout_ms);
    // Waits (main thread) for the stopped notice, at most `timeout_ms`.
    bool WaitForStopped(int timeout_ms);

  private:
    std::mutex mutex_; // guards the three fields below
    std::condition_variable changed_;
    bool has_duration_ = false;
    bool stopped_ = false;
    bool failed_ = false;
};

// Opens `path` in the engine, prints its status and duration, stops it again.
// Returns the process exit status: 0 when the file opened, 1 otherwise.
int RunConsolePlayback(const char* path);
