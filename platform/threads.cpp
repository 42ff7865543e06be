/*
 * Runs a procedure on a std::thread whose end can be awaited with a time limit, and provides an
 * event and a sleep. The new thread stores the exit code and the ended flag under one lock, then
 * wakes the waiters, so whoever sees the flag also reads the final code.
 */
#include "platform/threads.h"

#include <chrono>

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param)
{
    thread_ = std::thread([this, proc, param] {
        DWORD code = proc(param);
        std::lock_guard<std::mutex> lock(lock_);
        exit_code_ = code;
        ended_ = true;
        ended_cv_.notify_all();
    });
    m_hThread = thread_.native_handle();
    m_nThreadID = thread_.get_id();
}

CWinThread::~CWinThread()
{
    // The thread's closure uses this object's lock and fields, so they must outlive it.
    if (thread_.joinable())
        thread_.join();
}

bool CWinThread::WaitForEnd(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(lock_);
    if (timeout_ms < 0) {
        ended_cv_.wait(lock, [this] { return ended_; });
        return true;
    }
    return ended_cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [this] { return ended_; });
}

BOOL CWinThread::GetExitCode(DWORD* code) const
{
    if (!code)
        return FALSE;
    std::lock_guard<std::mutex> lock(lock_);
    *code = exit_code_;
    return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD, void*)
{
    if (!proc)
        return nullptr;
    try {
        // std::thread throws when the system refuses a thread; new then frees the half-built
        // object.
        return new CWinThread(proc, param);
    } catch (const std::system_error&) {
        return nullptr;
    }
}

void CEvent::SetEvent()
{
    std::lock_guard<std::mutex> lock(m_);
    set_ = true;
    cv_.notify_all();
}

void CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(m_);
    set_ = false;
}

bool CEvent::Wait(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_);
    // A negative time only polls here, while in WaitForEnd it waits without limit.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                        [this] { return set_; });
}

void Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
