// What a long export job is given by its caller: a cancel flag it polls and
// a progress report it calls. Plain record; the job runs on the caller's
// thread (a worker, for the window), the flag may be set from any thread.
#pragma once
#include <atomic>

struct ExportControl {
    // Set to true (any thread) to stop the job; it then removes what it
    // wrote and fails with "cancelled". May be null.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the job's thread with the share done, 0..1, at most a few
    // hundred times a second. May be null.
    void (*progress)(void* data, double done) = nullptr;
    void* data = nullptr;
};

inline bool export_cancelled(const ExportControl& c)
{
    return c.cancel && c.cancel->load(std::memory_order_relaxed);
}

inline void export_report(const ExportControl& c, double done)
{
    if (c.progress)
        c.progress(c.data, done < 0 ? 0 : done > 1 ? 1 : done);
}
