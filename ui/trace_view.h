// CTraceView: the map page as the window drives it. One typed method per page
// function, so that no caller spells a function's name or the order of its
// arguments; every call waits in the view's queue and reaches the page one at
// a time, in the order it was asked for (map/page_call_queue.h says why).
//
// The page's functions, by method:
//   QueueTracePoint    showBaiduTrace(longitude, latitude, course)  droppable
//   QueueTraceBreak    breakBaiduTrace()
//   QueueTraceFollow   followBaiduTrace()
//   QueueTraceReset    resetBaiduTrace()
//   QueueWholeTrace    showAllBaiduTrace()   (its alert waits for the user)
//   QueueTrackPoint(s) addBaiduPos(longitude, latitude)
//   QueueTrackBreak    breakBaiduPos()
//   QueueTripTrack     showTripTrack(text)
//   QueueTileSource    setTileSource(the chosen source's arguments)
//   QueuePageTexts     setPageTexts(table)
//   QueueWholeTrackShown  showWholeTrack()  (after QueueWholeTrace)
//   QueueWorld         showWorld()
//   QueueLastPlace     showLastPlace(longitude, latitude)
//
// Threads: the Queue methods from any thread (the engine's event loop queues
// trace points); Send, Page and the counts on the window thread. The current
// point is guarded by its own lock and read from any thread.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "map/page_call_queue.h"
#include "map/web_page.h"

class CTraceView
{
  public:
    CTraceView() = default;
    CTraceView(const CTraceView&) = delete;
    CTraceView& operator=(const CTraceView&) = delete;

    // The trace: a point of the playing clip drawn (coordinates as the page
    // reads them, course in degrees or "" none), a new piece started, the
    // map following the vehicle again, everything drawn removed, and the
    // whole collected track drawn at once.
    void QueueTracePoint(std::string longitude, std::string latitude, std::string course);
    void QueueTraceBreak();
    void QueueTraceFollow();
    void QueueTraceReset();
    void QueueWholeTrace();

    // The collected track of a track-only load: one point, many points in
    // one exchange, and a break between two pieces.
    void QueueTrackPoint(std::string longitude, std::string latitude);
    void QueueTrackPoints(std::vector<std::vector<std::string>> points);
    void QueueTrackBreak();

    // A trip's whole track ("lon,lat;lon,lat;..." from the trip controller), the tile
    // source's arguments (ChosenTileSourceArguments) and the page's texts
    // (PageTextsJson), each one argument list as given.
    void QueueTripTrack(const std::string& text);
    void QueueTileSource(std::vector<std::string> arguments);
    void QueuePageTexts(const std::string& table);

    // The whole track just drawn in its own colour and in view; the world in
    // view (nothing to show yet); the last place of an earlier run.
    void QueueWholeTrackShown();
    void QueueWorld();
    void QueueLastPlace(std::string longitude, std::string latitude);

    // Makes the waiting calls while the page is free. Runs the window loop
    // (a call may wait for an alert). Window thread.
    void Send() { calls_.SendTo(page_); }
    // True when calls wait and no Send is sending them. Window thread.
    bool CallsHeldBack() const { return !calls_.Sending() && calls_.Waiting() > 0; }

    // The point drawn last (0, 0 none), degrees. Any thread.
    void SetCurrentPoint(float longitude, float latitude);
    void GetCurrentPoint(float* longitude, float* latitude) const;

    // The bridge to the page (bound by the dialog when a document loads) and
    // the queue, for the dialog's wiring and for tests. Window thread.
    CWebPage& Page() { return page_; }
    const CPageCallQueue& Calls() const { return calls_; }

  private:
    CWebPage page_;
    CPageCallQueue calls_;
    mutable std::mutex point_lock_;
    float longitude_ = 0, latitude_ = 0; // guarded by point_lock_
};
