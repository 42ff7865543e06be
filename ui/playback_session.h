// CPlaybackSession: the window's side of the engine's playbacks. It numbers
// each playback, so that a late stop report of an earlier one never resets
// the controls of a newer one; it keeps the one stop request per playback,
// the counts of the stop reports, the title the window takes once the engine
// has opened the file, and what became of a file given from outside (the
// command line). It also shows the engine's boxes.
//
// The dialog stays the engine's PlayerWindow (the engine reads its fields);
// its overrides hand the session's concerns to the methods marked "engine".
//
// Threads: the window thread unless marked. The counters and the outside
// file's flags are atomic words; the title has its own lock.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "platform/dialog.h"
#include "platform/threads.h"

class CPlaybackSession
{
  public:
    // `window` receives the reports (WM_PLAYBACK_OPENED, WM_PLAYER_STOPPED)
    // and takes the title; it outlives the session's use.
    explicit CPlaybackSession(CWnd& window) : window_(window) {}
    CPlaybackSession(const CPlaybackSession&) = delete;
    CPlaybackSession& operator=(const CPlaybackSession&) = delete;

    // A playback starts: its number (from 1 up), and the title the window
    // takes once the engine has opened its file.
    unsigned Begin(const std::string& title);
    // The number of the playback started last (0 before the first). Any thread.
    unsigned Number() const { return number_.load(); }
    bool IsCurrent(unsigned number) const { return number == number_.load(); }

    // The one stop request of the current playback: false when it has had
    // one already (a second one could outlive that shutdown and end the next
    // playback at its start); the caller then leaves the engine alone.
    bool TakeStopRequest();
    // The last stop request was for playback `number` (the user's stop, not
    // the clip's end).
    bool StopRequestedFor(unsigned number) const { return stop_requested_for_ == number; }

    // Engine, demux thread: the file of the current playback has opened. The
    // window takes the title and is told (WM_PLAYBACK_OPENED, wParam the
    // number); a file from outside counts as played.
    void EngineOpened();
    // Engine, event-loop thread or the caller of player_stop: posts
    // WM_PLAYER_STOPPED with wParam = the current number, lParam 1 when the
    // file could not be played.
    void EnginePostStopped(bool input_refused);
    // Engine, any thread: the engine's boxes; they block the caller until
    // answered. The open failure names the file and the reason under the
    // box's own text.
    static void EngineShowMessageBox(const char* text);
    static void EngineShowOpenFailed(const char* path, const char* reason);

    // A stop report handled by the window, and the counts. Posted: any thread.
    void NoteStopReportHandled() { ++stop_reports_handled_; }
    int StopReportsHandled() const { return stop_reports_handled_; }
    unsigned StopReportsPosted() const { return stop_reports_posted_.load(); }

    // The file given from outside: ExpectOutside before it is handed to the
    // path box (its playback, if any, is the next number; the demux thread
    // may report at once), OutsideStarted after (no new playback: its path
    // was refused), OutsideFailed when it could not be played otherwise.
    unsigned ExpectOutside(bool has_path); // the number its playback will have
    void OutsideStarted(bool has_path, unsigned expected);
    void OutsideFailed() { outside_file_failed_ = true; }
    // The file given from outside could not be played.
    bool OutsideFileFailed() const
    {
        return outside_file_failed_ || (outside_playback_.load() != 0 && !outside_opened_.load());
    }

  private:
    CWnd& window_;
    // Written by the window thread, read by the engine's threads.
    std::atomic<unsigned> number_{0};
    std::atomic<unsigned> stop_reports_posted_{0};
    int stop_reports_handled_ = 0;
    unsigned stop_requested_for_ = 0;
    // The outside file's playback number (window thread writes, the demux
    // thread reads), whether its path was refused (window thread), and
    // whether the engine opened it (set by the demux thread).
    std::atomic<unsigned> outside_playback_{0};
    bool outside_file_failed_ = false;
    std::atomic<bool> outside_opened_{false};
    // Guarded by title_lock_: written by Begin, read by EngineOpened.
    std::mutex title_lock_;
    std::string loaded_title_;
};
