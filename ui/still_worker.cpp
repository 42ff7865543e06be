/*
 * Runs one still save at a time on a background thread. Either start function refuses while
 * `running` is set; otherwise it joins the finished thread and launches a new one, which saves the
 * file, posts a heap-allocated result to the window and clears the flag. The thread handle has no
 * lock, so starting and stopping belong on one thread.
 */
#include "still_worker.h"

#include <atomic>
#include <thread>

#include "still_capture.h"

namespace
{
// Window thread: the worker; `running` is cleared by the worker when done.
std::thread worker;
std::atomic<bool> running{false};

void Run(HWND window, UINT message, std::string clip, int64_t picture_us, std::string text)
{
    auto result = new StillSaved;
    result->picture_us = picture_us;
    result->ok = SaveStill(clip, picture_us, text, &result->saved, &result->error);
    CWnd* w = CWnd::FromHandle(window);
    // A posted result belongs to the message handler; when the window is gone or the post fails,
    // it has to be freed here.
    if (!w || !w->PostMessage(message, 0, reinterpret_cast<LPARAM>(result)))
        delete result;
    running.store(false);
}
void RunCameras(HWND window, UINT message, std::vector<StillCamera> cameras, ChannelLayout layout,
                int corner, std::string text)
{
    auto result = new StillSaved;
    result->picture_us = cameras.empty() ? 0 : cameras[0].pts_us;
    result->ok = SaveCameraStills(cameras, layout, corner, text, &result->saved, &result->error);
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !w->PostMessage(message, 0, reinterpret_cast<LPARAM>(result)))
        delete result;
    running.store(false);
}
} // namespace

bool StartCameraStillSave(CWnd* window, UINT message, std::vector<StillCamera> cameras,
                          ChannelLayout layout, int corner, const std::string& text)
{
    if (running.load())
        return false;
    // Assigning to a std::thread that is still joinable terminates the program, so the finished
    // one is joined first.
    if (worker.joinable())
        worker.join(); // the last save, already done
    running.store(true);
    worker = std::thread(RunCameras, window->GetSafeHwnd(), message, std::move(cameras), layout,
                         corner, text);
    return true;
}

bool StartStillSave(CWnd* window, UINT message, const std::string& clip, int64_t picture_us,
                    const std::string& text)
{
    if (running.load())
        return false;
    if (worker.joinable())
        worker.join(); // the last save, already done
    // Set before the thread exists, so that a very quick save cannot clear the flag before it is
    // set.
    running.store(true);
    worker = std::thread(Run, window->GetSafeHwnd(), message, clip, picture_us, text);
    return true;
}

void StopStillSave()
{
    if (worker.joinable())
        worker.join();
}
