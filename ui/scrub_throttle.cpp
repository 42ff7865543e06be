/*
 * Grants seeks against the time and position of the last one granted: Move grants at once or parks
 * the newest position, and Tick later hands out the parked one and restarts the interval.
 */
#include "scrub_throttle.h"

bool ScrubThrottle::Move(int position, int64_t now_ms)
{
    dragging_ = true;
    if (sent_ && position == last_sent_position_) {
        waiting_ = false; // back where the picture is
        return false;
    }
    if (sent_ && now_ms - last_sent_ms_ < interval_ms_) {
        waiting_ = true;
        // Overwrites any position parked earlier, so the newest one wins.
        waiting_position_ = position;
        return false;
    }
    sent_ = true;
    waiting_ = false;
    last_sent_ms_ = now_ms;
    last_sent_position_ = position;
    return true;
}

bool ScrubThrottle::Tick(int64_t now_ms, int* position)
{
    if (!waiting_ || now_ms - last_sent_ms_ < interval_ms_)
        return false;
    waiting_ = false;
    sent_ = true;
    last_sent_ms_ = now_ms;
    last_sent_position_ = waiting_position_;
    *position = waiting_position_;
    return true;
}

void ScrubThrottle::Release()
{
    *this = ScrubThrottle(interval_ms_);
}
