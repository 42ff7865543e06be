/*
 * Carries events from the posting threads to the event loop through one deque, oldest first. Posts
 * are accepted only between open and close, and the mutex covers the items and both flags. A
 * wake-up without an event travels as the woken flag, which ends a wait just as an item does.
 */
#include "engine_commands.h"

#include "engine_record.h"

#include <chrono>

namespace
{
bool is_seek(const EngineEvent& e)
{
    return e.kind == EngineEventKind::command && e.command.kind == CommandKind::seek;
}
} // namespace

void engine_events_open()
{
    std::lock_guard<std::mutex> lock(engine.events.mutex);
    engine.events.items.clear();
    engine.events.woken = false;
    engine.events.open = true;
}

void engine_events_close()
{
    std::lock_guard<std::mutex> lock(engine.events.mutex);
    engine.events.items.clear();
    engine.events.open = false;
}

int engine_post(const EngineEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(engine.events.mutex);
        if (!engine.events.open)
            return -1;
        auto& items = engine.events.items;
        // Only the tail is compared, so order against other events holds: seeks to 1000 and 2000
        // in a row leave 2000, but a pause between them keeps both.
        if (is_seek(event) && !items.empty() && is_seek(items.back()))
            items.back() = event;
        else
            items.push_back(event);
    }
    engine.events.cond.notify_one();
    return 0;
}

int engine_post_command(const PlayerCommand& command)
{
    EngineEvent event;
    event.kind = EngineEventKind::command;
    event.command = command;
    return engine_post(event);
}

int engine_take_event(EngineEvent* out, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(engine.events.mutex);
    auto& items = engine.events.items;
    // A wake-up that came before this call is still set in woken, so it is not slept through.
    if (items.empty() && !engine.events.woken)
        engine.events.cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [&] { return !items.empty() || engine.events.woken; });
    // Cleared even when an event is taken: one return answers all wake-ups so far.
    engine.events.woken = false;
    if (items.empty())
        return 0;
    *out = items.front();
    items.pop_front();
    return 1;
}

bool engine_withdraw(EngineEventKind kind)
{
    std::lock_guard<std::mutex> lock(engine.events.mutex);
    auto& items = engine.events.items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->kind == kind) {
            // Erasing invalidates the iterator, so the search ends here.
            items.erase(it);
            return true;
        }
    }
    return false;
}

void engine_wake_event_loop()
{
    {
        std::lock_guard<std::mutex> lock(engine.events.mutex);
        engine.events.woken = true;
    }
    engine.events.cond.notify_one();
}
