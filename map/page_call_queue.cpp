/*
 * Holds page calls in a deque under lock_ and hands them to the page from SendTo, which takes a
 * batch through TakeNext and makes the call after the lock is released, so handlers running
 * meanwhile can queue more. droppable_waiting_ must follow each droppable entry in and out,
 * because Push compares it with the limit.
 */
#include "map/page_call_queue.h"

#include <cstdio>
#include <utility>

namespace
{
// Calls of one function taken together into one exchange, at most.
constexpr size_t kCallsPerSend = 1000;
} // namespace

void CPageCallQueue::Push(const std::string& function, std::vector<std::string> arguments,
                          bool droppable)
{
    Entry e;
    e.function = function;
    e.argument_lists.push_back(std::move(arguments));
    e.droppable = droppable;
    bool dropped = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // With a limit of 3 and three droppable calls waiting, a fourth erases the oldest, so the
        // count goes 3, 2, 3. Other entries are passed over and keep their places.
        if (droppable && droppable_waiting_ >= max_droppable_) {
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (!it->droppable)
                    continue;
                entries_.erase(it);
                --droppable_waiting_;
                ++dropped_;
                dropped = !dropping_; // one line per spell of dropping
                dropping_ = true;
                break;
            }
        }
        if (droppable)
            ++droppable_waiting_;
        entries_.push_back(std::move(e));
    }
    // Written after the guard has gone, so a slow standard error does not hold up other threads.
    if (dropped)
        std::fprintf(
            stderr,
            "wayloom: the map page is busy and %zu %s calls wait; the oldest ones are dropped\n",
            max_droppable_, function.c_str());
}

void CPageCallQueue::PushEach(const std::string& function,
                              std::vector<std::vector<std::string>> argument_lists)
{
    // An entry without lists would still take a turn and end a run of single calls being merged.
    if (argument_lists.empty())
        return;
    Entry e;
    e.function = function;
    e.argument_lists = std::move(argument_lists);
    e.each = true;
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(e));
}

bool CPageCallQueue::TakeNext(Entry* out)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (entries_.empty()) {
        dropping_ = false;
        return false;
    }
    *out = std::move(entries_.front());
    entries_.pop_front();
    if (out->droppable)
        --droppable_waiting_;
    if (out->each)
        return true;
    // Waiting calls f, f, g give one batch of two f lists, then g alone; 2500 single calls of f go
    // as 1000, 1000 and 500.
    while (!entries_.empty() && out->argument_lists.size() < kCallsPerSend) {
        Entry& next = entries_.front();
        if (next.each || next.function != out->function)
            break;
        out->argument_lists.push_back(std::move(next.argument_lists.front()));
        if (next.droppable)
            --droppable_waiting_;
        entries_.pop_front();
    }
    // Sends the merged run down SendTo's batch branch; the other branch passes only the first
    // list.
    if (out->argument_lists.size() > 1)
        out->each = true;
    return true;
}

void CPageCallQueue::SendTo(CWebPage& page)
{
    // sending_ also covers the gaps between two calls of the loop, when IsCalling is false.
    if (sending_ || page.IsCalling())
        return;
    sending_ = true;
    Entry e;
    while (TakeNext(&e)) {
        if (e.each) {
            page.CallScriptFunctionForEach(e.function, e.argument_lists);
        } else {
            VARIANT result;
            VariantInit(&result);
            page.CallScriptFunction(e.function, e.argument_lists.front(), &result);
            VariantClear(&result);
        }
    }
    sending_ = false;
}

void CPageCallQueue::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    droppable_waiting_ = 0;
    dropping_ = false;
}

size_t CPageCallQueue::Waiting() const
{
    std::lock_guard<std::mutex> guard(lock_);
    size_t n = 0;
    for (const Entry& e : entries_)
        n += e.argument_lists.size();
    return n;
}

size_t CPageCallQueue::Dropped() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return dropped_;
}
