// CPageCallQueue: page function calls waiting to be made, in the order they
// were asked for, and their sending through a CWebPage, one call at a time.
//
// A page call runs the window loop while it waits (and an alert of the page
// waits for the user), so handlers that want the page run meanwhile. They
// queue their calls here and call SendTo; a SendTo that finds the page in a
// call leaves them queued, and the SendTo that made that call sends them
// when it returns. The page never sees a call start while another one waits.
//
// Threads: Push and PushEach from any thread (the engine's event loop queues
// trace points); SendTo, Clear and the counts on the window thread. The lock
// is held only while entries are added or taken, never across a page call.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "map/web_page.h"

class CPageCallQueue
{
  public:
    // At most max_droppable droppable calls wait; the oldest one goes first.
    explicit CPageCallQueue(size_t max_droppable = 10000) : max_droppable_(max_droppable) {}
    CPageCallQueue(const CPageCallQueue&) = delete;
    CPageCallQueue& operator=(const CPageCallQueue&) = delete;

    // Queues one call of function with these arguments. A droppable call (a
    // trace point) that would make more than max_droppable of them wait drops
    // the oldest waiting droppable call, with a line on standard error (one
    // per spell of dropping, which ends when the queue runs empty).
    void Push(const std::string& function, std::vector<std::string> arguments,
              bool droppable = false);
    // Queues one call of function per argument list, in order; they reach the
    // page in one exchange (CWebPage::CallScriptFunctionForEach). Never dropped.
    void PushEach(const std::string& function,
                  std::vector<std::vector<std::string>> argument_lists);

    // Makes the waiting calls in order while the page is free; calls queued
    // meanwhile follow. Outcomes are ignored (the bridge records failures).
    // Returns at once while page is in a call or another SendTo is sending.
    void SendTo(CWebPage& page);

    // True while a SendTo is sending. Window thread.
    bool Sending() const { return sending_; }

    // Forgets every waiting call.
    void Clear();
    size_t Waiting() const;
    // Droppable calls dropped since construction.
    size_t Dropped() const;

  private:
    struct Entry {
        std::string function;
        std::vector<std::vector<std::string>> argument_lists;
        bool each = false;      // one exchange for all lists
        bool droppable = false; // one list
    };
    // Takes the next calls to make: one entry, or a run of consecutive single
    // calls of the same function, which go in one exchange. false when none.
    bool TakeNext(Entry* out);

    // Guarded by lock_: the waiting calls, oldest first, and the counts.
    mutable std::mutex lock_;
    std::deque<Entry> entries_;
    size_t droppable_waiting_ = 0;
    size_t dropped_ = 0;
    bool dropping_ = false; // dropped since the queue last ran empty
    const size_t max_droppable_;
    // Window thread: a SendTo is sending.
    bool sending_ = false;
};
