// Worker threads and the small synchronisation objects the window side uses.
//
// Threads: any.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win_types.h"

using AFX_THREADPROC = UINT (*)(LPVOID);
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD STILL_ACTIVE = 259;

// A worker thread. The caller owns the object; deleting it waits for the
// thread to return, so ask the thread to end first.
class CWinThread
{
  public:
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Waits up to timeout_ms (negative: without limit); true when it has ended.
    bool WaitForEnd(int timeout_ms);
    // STILL_ACTIVE while running, then the procedure's return value.
    BOOL GetExitCode(DWORD* code) const;

    std::thread::native_handle_type m_hThread; // the native (pthread) handle
    std::thread::id m_nThreadID;
    BOOL m_bAutoDelete = FALSE; // kept for the familiar shape; not acted on

  private:
    // Guarded by lock_: whether the procedure has returned, and its value.
    mutable std::mutex lock_;
    std::condition_variable ended_cv_;
    bool ended_ = false;
    DWORD exit_code_ = STILL_ACTIVE;
    std::thread thread_;
};

// Starts proc(param) on a new thread at once (priority, stack size and flags
// are accepted and ignored). Returns the thread object (owned by the caller),
// or null when no thread could be started.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stack_size = 0, DWORD flags = 0, void* security = nullptr);

// A lock for a small critical section.
class CCriticalSection
{
  public:
    BOOL Lock()
    {
        m_.lock();
        return TRUE;
    }
    BOOL Unlock()
    {
        m_.unlock();
        return TRUE;
    }

  private:
    std::mutex m_;
};

// A manual-reset event: Wait returns when it is set or the time is up, so a
// thread's pause can be cut short.
class CEvent
{
  public:
    void SetEvent();
    void ResetEvent();
    // True when set (at once or within timeout_ms).
    bool Wait(int timeout_ms);

  private:
    std::mutex m_; // guards set_
    std::condition_variable cv_;
    bool set_ = false;
};

// Pauses the calling thread.
void Sleep(DWORD ms);
