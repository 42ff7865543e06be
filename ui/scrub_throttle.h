// Live scrubbing: while the seek bar is dragged the picture follows the thumb
// with key-frame seeks, at most one every `interval_ms`, so that a fast drag
// does not queue a seek for every pixel; the last place the thumb stopped at
// always gets its seek (at the next tick, when it came too soon after the one
// before), and the release gives the exact seek.
//
// Pure bookkeeping over the caller's clock (milliseconds); window thread.
#pragma once
#include <cstdint>

constexpr int64_t kScrubIntervalMs = 80;

class ScrubThrottle
{
  public:
    explicit ScrubThrottle(int64_t interval_ms = kScrubIntervalMs) : interval_ms_(interval_ms) {}

    // The thumb is at `position` at `now_ms`. True: seek there now. False: the
    // position waits (Waiting()) for a Tick at or after TickDueMs(), or there
    // is nothing to do (the picture is there already).
    bool Move(int position, int64_t now_ms);
    // True, with the waiting position in *position: seek there now.
    bool Tick(int64_t now_ms, int* position);
    // The drag has ended; the next drag starts afresh.
    void Release();

    bool Dragging() const { return dragging_; }
    bool Waiting() const { return waiting_; }
    // When a waiting position may go.
    int64_t TickDueMs() const { return last_sent_ms_ + interval_ms_; }

  private:
    int64_t interval_ms_;
    bool dragging_ = false;
    bool sent_ = false;
    int64_t last_sent_ms_ = 0;
    int last_sent_position_ = 0;
    bool waiting_ = false;
    int waiting_position_ = 0;
};
