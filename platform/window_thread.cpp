// The window thread's work queue: one FIFO of closures (posted messages and
// marshalled calls) drained one item per main-loop dispatch by a GSource that
// may recurse, so nested loops (modal boxes, synchronous script calls) keep
// delivering posted messages in order.
#include "platform/window_thread.h"

#include "platform/wnd.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
// Guarded by queue_lock: the pending work.
std::mutex queue_lock;
std::deque<std::function<void()>> queue;

// Set by AfxWinInit; terminated by AfxWinTerm (work queued after it is dropped).
std::atomic<bool> initialised{false};
std::atomic<bool> terminated{false};
std::thread::id window_thread_id;
GSource* queue_source = nullptr; // window thread

bool QueueNonEmpty()
{
    std::lock_guard<std::mutex> lock(queue_lock);
    return !queue.empty();
}

gboolean QueuePrepare(GSource*, gint* timeout)
{
    *timeout = -1;
    return QueueNonEmpty();
}

gboolean QueueCheck(GSource*)
{
    return QueueNonEmpty();
}

gboolean QueueDispatch(GSource*, GSourceFunc, gpointer)
{
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(queue_lock);
        if (queue.empty())
            return G_SOURCE_CONTINUE;
        fn = std::move(queue.front());
        queue.pop_front();
    }
    fn();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs queue_funcs = {QueuePrepare, QueueCheck, QueueDispatch, nullptr, nullptr, nullptr};
} // namespace

BOOL AfxWinInit(int* argc, char*** argv)
{
    if (initialised.load())
        return AfxIsWindowThread() ? TRUE : FALSE;
    XInitThreads();
    if (!gtk_init_check(argc, argv))
        return FALSE;
    window_thread_id = std::this_thread::get_id();
    queue_source = g_source_new(&queue_funcs, sizeof(GSource));
    g_source_set_can_recurse(queue_source, TRUE);
    g_source_set_priority(queue_source, G_PRIORITY_DEFAULT);
    g_source_attach(queue_source, nullptr);
    terminated.store(false);
    initialised.store(true);
    return TRUE;
}

void AfxWinTerm()
{
    if (!AfxIsWindowThread())
        return;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(queue_lock);
        dropped.swap(queue);
    }
    dropped.clear(); // waiters see their work dropped
    if (queue_source) {
        g_source_destroy(queue_source);
        g_source_unref(queue_source);
        queue_source = nullptr;
    }
    terminated.store(true);
    initialised.store(false);
}

bool AfxHasWindowThread()
{
    return initialised.load();
}

bool AfxIsWindowThread()
{
    return initialised.load() && std::this_thread::get_id() == window_thread_id;
}

void AfxQueueOnWindowThread(std::function<void()> fn)
{
    if (terminated.load())
        return; // the window thread has shut down
    if (!initialised.load()) {
        fn();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(queue_lock);
        queue.push_back(std::move(fn));
    }
    g_main_context_wakeup(nullptr);
}

void AfxRunOnWindowThreadAndWait(std::function<void()> fn)
{
    if (terminated.load())
        return;
    if (!initialised.load() || AfxIsWindowThread()) {
        fn();
        return;
    }
    // The flag lives as long as either side needs it; a dropped item (the
    // queue torn down) releases the waiter through the guard's destructor.
    struct Done {
        std::mutex lock;
        std::condition_variable cv;
        bool done = false;
        void Set()
        {
            std::lock_guard<std::mutex> l(lock);
            done = true;
            cv.notify_all();
        }
    };
    struct Guard {
        std::shared_ptr<Done> d;
        ~Guard()
        {
            if (d)
                d->Set();
        }
    };
    auto done = std::make_shared<Done>();
    auto guard = std::make_shared<Guard>();
    guard->d = done;
    AfxQueueOnWindowThread([fn = std::move(fn), guard]() mutable {
        fn();
        guard->d->Set();
    });
    guard.reset();
    std::unique_lock<std::mutex> l(done->lock);
    done->cv.wait(l, [&] { return done->done; });
}

bool PumpMessagesUntil(const std::function<bool()>& done, int timeout_ms)
{
    gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeout_ms) * 1000;
    // A periodic wake-up so the deadline is seen even when nothing happens.
    guint tick = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // The condition is asked once per turn and its answer kept: asking again
    // after it held could see a state that has moved on since.
    bool met = done();
    while (!met) {
        if (g_get_monotonic_time() >= deadline) {
            // Drain what is ready without blocking once more, then give up.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            met = done();
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
        met = done();
    }
    g_source_remove(tick);
    return met;
}

void PumpMessagesFor(int ms)
{
    PumpMessagesUntil([] { return false; }, ms);
}

void AfxPostMessageAfter(HWND hwnd, int ms, UINT msg, WPARAM wp, LPARAM lp)
{
    struct Later {
        HWND hwnd;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    auto* later = new Later{hwnd, msg, wp, lp};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(ms < 0 ? 0 : ms),
        [](gpointer data) -> gboolean {
            auto* l = static_cast<Later*>(data);
            PostMessage(l->hwnd, l->msg, l->wp, l->lp);
            return G_SOURCE_REMOVE;
        },
        later, [](gpointer data) { delete static_cast<Later*>(data); });
}
