// CTripController: the trip the window plays, and the steps of playing it. A
// folder, several files or a drop are read into clips on a worker
// (trip_scan.h) and grouped (trip_session.h); at the end of a clip the next
// one of its trip starts at once, > and < go to the next and the previous
// clip, c to the clip's next channel at the same moment, and the trip's
// whole track lies on the map as a faint line under the red trace.
//
// What it needs of the window comes through Host; the window keeps the
// playback itself (the path, Play, the stop request).
//
// Threads: the window thread, except TakeSeekMs (the demux thread, through
// the window's SetTotalDuration); the seek is an atomic word.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "trip/clip_info.h"
#include "trip_scan.h"
#include "trip_session.h"

class CTripController
{
  public:
    // The window's side of a trip. Window thread.
    class Host
    {
      public:
        virtual ~Host() = default;
        // No playback runs (the engine is stopped).
        virtual bool TripPlaybackStopped() = 0;
        // Plays `path` now (nothing plays).
        virtual void TripPlayNow(const std::string& path) = 0;
        // Ends the playback; its stop report then starts the trip's clip.
        virtual void TripStopForSwitch() = 0;
        // The path of the file that plays or played last ("" none).
        virtual std::string TripPlayingPath() = 0;
        // The trip's whole track as one text for the page; "" none.
        virtual void TripShowTrack(const std::string& text) = 0;
        // A clip just read takes its piece of a track from another device.
        virtual void TripClipRead(ClipInfo* clip) = 0;
        // The trip's clips or place changed (the drives list follows).
        virtual void TripChanged() = 0;
        // A trip given from outside (the command line) has nothing to play:
        // the program fails as for a file that cannot be played.
        virtual void TripFromOutsideFailed() = 0;
    };
    explicit CTripController(Host& host) : host_(host) {}
    CTripController(const CTripController&) = delete;
    CTripController& operator=(const CTripController&) = delete;

    // The clips and the place. Window thread.
    TripSession& Session() { return trip_; }
    const TripSession& Session() const { return trip_; }
    bool Active() const { return trip_.Active(); }
    // The trip's clip is the file at `path`.
    bool Plays(const std::string& path) const { return Active() && trip_.CurrentPath() == path; }

    // Reads `paths` into a trip on a worker that reports to `window` with
    // WM_TRIP_CLIPS; the first clip plays as soon as it is known.
    // `from_outside`: the command line gave them.
    void Open(CWnd* window, const std::vector<std::string>& paths, bool from_outside);
    // A batch of the scan (wParam `scan`). Stale batches are dropped. When
    // the last one leaves nothing to play, says so (standard error, a box).
    void TakeBatch(unsigned scan, TripScanBatch* batch);
    // The clips read so far take their pieces of a track from another device
    // again (Host::TripClipRead), and the track is shown anew.
    void ReadClipsAgain();
    // One file plays instead: the trip is closed.
    void Close() { trip_.Clear(); }

    // Plays the trip's current clip; one gone since the scan is skipped,
    // stepping on by `direction` (0: no step; the channel switch). False,
    // with the place as it was, when no clip there can be played.
    bool PlayClip(int direction = 1);
    // `delta` clips on; false when there is no trip or no clip there.
    bool Step(int delta);
    // The clip's other channel, where this one stands (`position_ms`, -1
    // stopped).
    void SwitchChannel(int position_ms);
    // After a stop report: the next step of the trip (a switch asked for, or
    // the next clip when the last one played to its end). True when a clip
    // was started.
    bool Continue(bool user_stopped);
    // The clip after `playing` when that is the trip's current clip, which
    // the engine opens while it plays; "" none (not the trip's, or its last).
    std::string NextPath(const std::string& playing);
    // A switch waits for the stop report.
    bool SwitchPending() const { return switch_pending_; }
    // The clip about to start follows the last without a jump (its trace
    // goes on); read and cleared by the start.
    bool TakeTraceContinues();

    // The trip's whole track to the page when it changed.
    void SendTrack();
    // The page was loaded anew and has no trip track.
    void ForgetTrackShown() { track_text_.clear(); }

    // Where the next clip starts (ms; -1 none). SetSeekMs: window thread;
    // TakeSeekMs: the demux thread, once the clip has opened.
    void SetSeekMs(int ms) { seek_ms_.store(ms); }
    int TakeSeekMs() { return seek_ms_.exchange(-1); }

  private:
    Host& host_;
    TripSession trip_;
    // The clips read for it so far, the scan whose batches are taken, the
    // track text on the page, and what the next stop report should do.
    std::vector<ClipInfo> clips_read_;
    unsigned scan_ = 0;
    std::string track_text_;
    bool start_pending_ = false;
    bool switch_pending_ = false;
    bool trace_continues_ = false;
    // The trip being read came from the command line.
    bool from_outside_ = false;
    std::atomic<int> seek_ms_{-1};
};
