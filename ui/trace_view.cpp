// The page function names live here and nowhere else in the window.
#include "trace_view.h"

#include <utility>

void CTraceView::QueueTracePoint(std::string longitude, std::string latitude, std::string course)
{
    // The trailing true marks the call droppable, as the header's table lists it; trace points are
    // the only calls here queued that way.
    calls_.Push("showBaiduTrace", {std::move(longitude), std::move(latitude), std::move(course)},
                true);
}

void CTraceView::QueueTraceBreak()
{
    calls_.Push("breakBaiduTrace", {});
}

void CTraceView::QueueTraceFollow()
{
    calls_.Push("followBaiduTrace", {});
}

void CTraceView::QueueTraceReset()
{
    calls_.Push("resetBaiduTrace", {});
}

void CTraceView::QueueWholeTrace()
{
    calls_.Push("showAllBaiduTrace", {});
}

void CTraceView::QueueTrackPoint(std::string longitude, std::string latitude)
{
    calls_.Push("addBaiduPos", {std::move(longitude), std::move(latitude)});
}

void CTraceView::QueueTrackPoints(std::vector<std::vector<std::string>> points)
{
    // Each inner vector is the argument list of one addBaiduPos call, so it must hold longitude
    // then latitude, the order QueueTrackPoint uses.
    calls_.PushEach("addBaiduPos", std::move(points));
}

void CTraceView::QueueTrackBreak()
{
    calls_.Push("breakBaiduPos", {});
}

void CTraceView::QueueTripTrack(const std::string& text)
{
    // The braces make the whole text a single argument: "1.000000,2.000000;3.000000,4.000000" is
    // one argument with two points, not four arguments.
    calls_.Push("showTripTrack", {text});
}

void CTraceView::QueueTileSource(std::vector<std::string> arguments)
{
    calls_.Push("setTileSource", std::move(arguments));
}

void CTraceView::QueuePageTexts(const std::string& table)
{
    calls_.Push("setPageTexts", {table});
}

void CTraceView::SetCurrentPoint(float longitude, float latitude)
{
    // Both halves change under one lock, so a reader never pairs the new longitude with the old
    // latitude.
    std::lock_guard<std::mutex> hold(point_lock_);
    longitude_ = longitude;
    latitude_ = latitude;
}

void CTraceView::GetCurrentPoint(float* longitude, float* latitude) const
{
    // Both pointers are written unconditionally and must be valid; before the first
    // SetCurrentPoint they receive 0, 0.
    std::lock_guard<std::mutex> hold(point_lock_);
    *longitude = longitude_;
    *latitude = latitude_;
}

void CTraceView::QueueWholeTrackShown()
{
    calls_.Push("showWholeTrack", {});
}

void CTraceView::QueueWorld()
{
    calls_.Push("showWorld", {});
}

void CTraceView::QueueLastPlace(std::string longitude, std::string latitude)
{
    calls_.Push("showLastPlace", {std::move(longitude), std::move(latitude)});
}
