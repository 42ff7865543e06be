// The window the engine benchmarks play into: it ignores the reports, prints the
// engine's message boxes to standard error, and lets main wait for the stopped notice.
#pragma once
#include "player_window.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

struct BenchWindow : PlayerWindow {
    // Demux thread; a benchmark that times from the probed input overrides it.
    void SetTotalDuration(int64_t) override {}
    void SetElapsedTime(double, const char*) override {}
    void PostTracePoint(float, float) override {}
    // Event-loop thread (or the caller of player_stop).
    void PostPlayerStopped(bool) override
    {
        std::lock_guard<std::mutex> l(mutex_);
        stopped_ = true;
        cv_.notify_all();
    }
    void ShowMessageBox(const char* text) override { std::fprintf(stderr, "%s\n", text); }

    // Main thread: blocks until the engine has stopped.
    void WaitStopped()
    {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait(l, [this] { return stopped_; });
    }

  private:
    std::mutex mutex_; // guards stopped_
    std::condition_variable cv_;
    bool stopped_ = false;
};
