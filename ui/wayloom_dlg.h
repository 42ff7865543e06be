// CWayloomDlg: the main dialog. Video area left, map right, control bar below.
// It is the window the playback engine reports to (PlayerWindow) and the one
// the GPS track loader sends points to (TrackWindow).
//
// Threads: every handler and every method not marked otherwise runs on the
// window thread. The engine's threads call the PlayerWindow methods; the
// network watcher runs NetworkWatchThread.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "bitmap_slider.h"
#include "export_dialog.h"
#include "export_marks.h"
#include "drives_window.h"
#include "layout.h"
#include "map/gps_track_loader.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/threads.h"
#include "platform/web_browser.h"
#include "playback_session.h"
#include "player/channel_plan.h"
#include "player_window.h"
#include "scrub_throttle.h"
#include "telemetry_caption.h"
#include "telemetry_panel.h"
#include "timeline_data.h"
#include "timeline_strip.h"
#include "trace_view.h"
#include "trip_controller.h"
#include "video_area.h"

struct ExternalTrackFile;

class CWayloomDlg : public CDialogEx,
                    public PlayerWindow,
                    public TrackWindow,
                    private CTripController::Host
{
  public:
    explicit CWayloomDlg(CWnd* parent = nullptr);
    ~CWayloomDlg() override;

    // ---- playback engine's side (PlayerWindow), engine threads ----
    // Demux thread. Shows the seek group with the range of the new file.
    void SetTotalDuration(int64_t duration_us) override;
    // Event-loop thread. Moves the bar when the report is within 2 s of it.
    void SetElapsedTime(double position_ms, const char* text) override;
    // Event-loop thread, every picture shown: kept for the telemetry line.
    void SetPictureTime(int64_t pts_us) override;
    // Demux thread, before the open: the track of a trip's clip, read by its
    // probe, when `path` is the clip starting.
    std::shared_ptr<TrackCursor> KnownTrack(const char* path) override;
    // Demux thread, after the open: the clip's track cursor, given the
    // camera's remembered shift and kept for the telemetry and the trace.
    void SetTrackCursor(std::shared_ptr<TrackCursor> track) override;
    // Event-loop thread, before PostTracePoint: which fix it carries.
    void SetTraceFix(size_t fix_index) override;
    // Event-loop thread. Stores the point (the trace view's), queues its
    // drawing and posts WM_SHOW_TRACE_POINT while online.
    void PostTracePoint(float longitude, float latitude) override;
    // Event-loop thread or the caller of player_stop. Posts WM_PLAYER_STOPPED
    // with wParam = the playback number it belongs to.
    void PostPlayerStopped(bool input_refused) override;
    // Any engine thread; blocks it until the box is answered.
    void ShowMessageBox(const char* text) override;
    // The engine's demux thread (PlayerWindow) or the window thread (the track
    // loader, an open checked before a playback is given up): the box
    // "打开媒体文件失败！" with the file's name and the reason under it.
    // Blocks the caller until the box is answered.
    void ShowOpenFailed(const char* path, const char* reason) override;
    // Event-loop thread. Posts WM_VIDEO_CLICKED: the pause toggles on the
    // window thread, as with the pause key.
    void VideoClicked() override;

    // ---- GPS track loader's side (TrackWindow) ----
    // Between BeginTrackPoints and EndTrackPoints the points that pass
    // AddTrackPoint's checks are collected and EndTrackPoints sends them in
    // one exchange; outside that bracket each goes to the page at once.
    void AddTrackPoint(float longitude, float latitude) override; // window thread
    void BeginTrackPoints() override;                             // window thread
    void EndTrackPoints() override;                               // window thread
    void BeginTrackPiece() override;                              // window thread
    void RequestWholeTrace() override;                            // any thread
    char* TrackPlayPath() override { return play_path; }

    // ---- playback commands (window thread); state table in playback_controls.cpp ----
    void OpenVideoFile(bool track_only);
    // Plays `path` (or loads its track) as if it had been chosen in the open
    // dialog; it goes among the recent files once it has opened. While
    // something plays, a file that cannot be opened is refused (its box) and
    // what plays goes on.
    void OpenChosenFile(const std::string& path, bool track_only);
    // Fills "最近打开" from the stored list.
    void UpdateRecentMenu();
    // Fills "地图来源" from the tile sources, the chosen one marked.
    void UpdateTileSourceMenu();
    bool Play();
    void Pause();
    void Stop();
    bool SeekBy(int seconds);

    // Plays `path` as if it had been typed into the hidden path box (the
    // command line does this). Window thread, after the dialog exists.
    void SetPathFromOutside(const char* path);
    // True when the last file given through SetPathFromOutside could not be
    // played: its path was refused, or the engine never opened it. Window
    // thread.
    bool OutsideFileFailed() const { return playback.OutsideFileFailed(); }

    // Copies the current trace point (under its lock). Any thread.
    void GetTracePoint(float* longitude, float* latitude);
    // The next trace point drawn starts a new piece of the trace, not joined
    // to the point before it: a playback starts, or it jumps (a seek).
    // playback_start: a new playback, whose first point the map shows at street level.
    void BeginTracePiece(bool playback_start = false);
    // The page calls of the map waiting for the page to be free.
    const CPageCallQueue& PageCalls() const { return trace_view.Calls(); }

    // The network watcher's entry; the argument is the dialog.
    static UINT NetworkWatchThread(LPVOID dialog);

    // Shut-down: stops the engine and waits (running the window loop, so the
    // engine's last boxes and reports are handled) until it has gone, then
    // ends the watcher without waiting for its pause. Idempotent; the dialog
    // window stays valid throughout. Window thread.
    void Teardown();

    // The engine's keys while the video area has the focus: true when the key
    // was an engine command. Window thread.
    bool HandleVideoKey(unsigned keyval);
    bool VideoAreaHasFocus();

    // Copies text into play_path; false (and a message box) when it does not
    // fit. Window thread.
    bool SetPlayPath(const std::string& text);

    // ---- trips (window thread; trip_playback.cpp) ----
    // Reads the folders and files given into a trip and plays its first clip
    // as soon as it is known. `from_outside`: the command line gave them, so
    // a trip with nothing to play makes OutsideFileFailed true.
    void OpenTrip(const std::vector<std::string>& paths, bool from_outside = false);
    const TripSession& Trip() const { return trips.Session(); }
    bool StepTrip(int delta);

    // ---- drives list, the playing clip's name, units (window thread; drives_view.cpp) ----
    CDrivesDialog& Drives();
    // The list shown anew (trips, the one playing, the figures), when open.
    void UpdateDrives();
    // Plays the first clip of trip `index`.
    void PlayDrive(size_t index);
    // Names the clip that plays (or none) at the right end of the menu bar.
    void ShowPlayingClip();
    void UpdateUnitsMenu();

    // ---- full screen (window thread; full_screen.cpp) ----
    // The video area alone over the whole screen, or back to the layout.
    void SetWindowFullScreen(bool on);
    void ToggleFullScreen();

    // The keys of the whole window, before the focused control sees them
    // (video_keys.cpp).
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- volume (window thread; volume_keys.cpp) ----
    void LoadVolume();
    void ChangeVolume(int delta); // in steps, negative to lower
    void ToggleMute();

    // ---- layout (window thread) ----
    // Registers control with its shares (percent) of the client size change;
    // the record is owned by the dialog.
    void AddControl(CWnd* control, int x_percent, int y_percent, int width_percent,
                    int height_percent);
    void UpdateSliderBitmaps();
    const CArray<tagCONTROL*>& RegisteredControls() const { return controls; }
    CSize LayoutReference() const { return CSize(layout_client_width, layout_client_height); }

    // Read-only views for tests and diagnostics. Window thread.
    CBitmapSlider& Slider() { return slider; }
    CWebPage& Page() { return trace_view.Page(); }
    CTraceView& TraceView() { return trace_view; }
    CWebBrowser2& Browser() { return browser; }
    const CString& PendingPath() const { return pending_path; }
    // Start-up (wayloom_app.cpp): the playback starts before the window is on
    // screen. Cleared by the application before the dialog runs, set by the
    // window thread once it is on screen, waited for (at most 5 s) by the
    // engine's boxes from other threads.
    std::atomic<bool> on_screen{true};
    void WaitOnScreen();
    int StopReportsHandled() const { return playback.StopReportsHandled(); }
    CPlaybackSession& Playback() { return playback; }
    // The track cursor of the playing file once the engine has opened it
    // (null before, and for a file without a track). Any thread.
    std::shared_ptr<const TelemetrySource> CurrentTelemetry();
    std::shared_ptr<TrackCursor> CurrentTrack();

    // A track from another device (external_track_view.cpp), window thread:
    // reads `path` and uses it for the clips from now on (the clip that plays
    // starts again where it stands; the one that played last, stopped, plays
    // again). False, with a box naming the file and the reason, when it gives
    // no fix with a time.
    bool LoadExternalTrack(const std::string& path);
    // The same with a track read already (--track).
    void UseExternalTrack(const ExternalTrackFile& file);

    // Window thread: the icon and the sizes taken when the dialog initialised.
    HICON app_icon = nullptr;
    int min_window_width = 0, min_window_height = 0;
    int layout_client_width = 0, layout_client_height = 0;
    // Atomic, no lock: the watcher reads watch_running and writes
    // network_state; the engine's threads and the loader's worker read
    // network_state.
    std::atomic<int> watch_running{0};
    std::atomic<int> network_state{-1}; // -1 not yet known, 0 offline, 1 online

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg HICON OnQueryDragIcon();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnSysCommand(UINT id, LPARAM lp);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags); // the video area's keys
    afx_msg void OnClose();
    afx_msg void OnExitCommand();
    afx_msg void OnOpenFile();
    afx_msg void OnRecentFile(UINT id);
    afx_msg void OnTileSource(UINT id);
    afx_msg void OnOpenFolder();
    afx_msg void OnNextClip();
    afx_msg void OnPrevClip();
    afx_msg void OnSwitchChannel();
    afx_msg void OnExportGpx();
    afx_msg void OnExportSpan();
    afx_msg void OnShowDrives();
    afx_msg void OnUnits(UINT id);
    afx_msg void OnLoadTrack();
    afx_msg void OnDropFiles(const std::vector<std::string>& paths);
    afx_msg LRESULT OnTripClips(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnStillSaved(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnSpanExportProgress(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnSpanExported(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnSettingsNotice(WPARAM wp, LPARAM lp);
    afx_msg void OnPlayButton();
    afx_msg void OnPauseButton();
    afx_msg void OnStopButton();
    afx_msg void OnFastForward();
    afx_msg void OnRewind();
    afx_msg void OnPathChanged();
    afx_msg void OnClearTrack();
    afx_msg void OnShowTrackOnly();
    afx_msg LRESULT OnSliderMoving(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnSliderMoved(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnPlayerStopped(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnPlaybackOpened(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnShowTracePoint(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnResetTrace(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnShowWholeTrace(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnShowNetworkPage(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnVideoAreaPainted(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnVideoClicked(WPARAM wp, LPARAM lp);
    afx_msg void OnDocumentComplete(LPDISPATCH frame, VARIANT* url);
    DECLARE_MESSAGE_MAP()

  public:
    bool ConfirmExit();
    void ShowMapPage();
    void ShowOfflinePage();

  private:
    void ResetSeekGroup();
    void FocusVideoArea();
    void StopWatcher();
    void RequestStop();
    // Seeks the engine to where the bar stands; while paused the elapsed
    // label is set to it at once. Window thread.
    void SeekToBar();
    // The proportional layout of every registered control for a client of
    // cx x cy, and the video area alone filling it in full screen.
    void LayOutControls(int cx, int cy);
    void LayOutFullScreen(int cx, int cy);
    // Hands the video area's present size to the engine.
    void StoreVideoAreaSize();
    void ShowVolume();
    // Trips: the seek that puts a switched channel where the other stood.
    // The map page's own texts in the window's language (map_view.cpp).
    void SendPageTexts();
    void ApplyTripSeek();
    // The trip controller's view of the window (trip_playback.cpp).
    bool TripPlaybackStopped() override;
    void TripPlayNow(const std::string& path) override;
    void TripStopForSwitch() override;
    std::string TripPlayingPath() override;
    void TripShowTrack(const std::string& text) override;
    void TripClipRead(ClipInfo* clip) override;
    void TripChanged() override;
    void TripFromOutsideFailed() override;

    // Window thread: layout records (owned), the video area, the seek bar, labels, map.
    CArray<tagCONTROL*> controls;
    CVideoArea video_area;
    CWebBrowser2 browser;
    // The map page's functions, typed, and the point drawn last: any thread
    // queues, the window thread sends, so that the page gets one call at a
    // time, in order.
    CTraceView trace_view;
    CBitmapSlider slider;
    CStatic total_label;
    CStatic elapsed_label;
    // Window thread: the drives list (made on first use) and each clip's figures.
    std::unique_ptr<CDrivesDialog> drives;
    DriveFiguresCache drive_figures;

    // The telemetry line, its notes and the playing clip's track cursor.
    CTelemetryPanel telemetry_panel;
    // The track from another device in use (null none), and the cursor it
    // gives the clip at `path`, with the match's note for the line. Window
    // thread.
    std::shared_ptr<const ExternalTrackFile> external_track;
    std::shared_ptr<TrackCursor> ExternalTrackCursor(const std::string& path, std::string* note);
    // A trip's clip takes its piece of that track, when it has one.
    void UseExternalTrackFor(ClipInfo* clip);
    // Event-loop thread writes, any thread reads: the last picture's time.
    std::atomic<int64_t> picture_time_us{INT64_MIN};
    // Event-loop thread (reset by StartTelemetry before the engine starts):
    // the fix the next PostTracePoint carries, and the fix drawn last, for the
    // gap and jump rule (-1 none).
    int64_t pending_trace_fix = -1;
    int64_t trace_before_fix = -1;
    // Readies the line for playback `number` of play_path. Window thread.
    void StartTelemetry(unsigned number);
    // Sets the label to the line for `picture_us` when it changed. Any thread.
    void UpdateTelemetryLine(int64_t picture_us);
    void ClearTelemetry();
    std::string last_still_path;
    // Window thread: the marks, and the last package written.
    ExportMarks export_marks;
    std::string last_export_folder;
    std::unique_ptr<CExportDlg> export_dlg;
    // Sets the note under the telemetry line for a few seconds. Window thread.
    void ShowTelemetryNote(const std::string& note, int seconds);

  public:
    // The shift of the playing clip's track (its cursor's; 0 without one),
    // read like the atomic word it is. Any thread.
    class TrackShiftReading
    {
      public:
        explicit TrackShiftReading(CWayloomDlg* d) : dialog(d) {}
        int64_t load() const;

      private:
        CWayloomDlg* dialog;
    };
    const TrackShiftReading gps_shift_us{this};
    // The track-shift keys ([ ] \, Shift for whole seconds): true when vk was
    // one and a tracked file plays; the shift is remembered for its camera.
    // Window thread.
    bool ShiftTrack(unsigned vk);
    // Ctrl+S: saves the picture on screen with the telemetry line under it
    // (still_capture.h) on a worker (still_worker.h); the line says where it
    // went once it is written. False when nothing plays. Window thread.
    bool SaveStillPicture();
    // The path of the last still saved ("" none). Window thread.
    const std::string& LastStillPath() const { return last_still_path; }
    // i, o and x: marks the span to export at the picture on screen
    // (export_marks.h); the line shows the marks. False when vk is none of
    // them or nothing plays. Window thread.
    bool MarkForExport(unsigned vk);
    // ---- export marks across a trip's clips (export_view.cpp) ----
    // The seek bar and the timeline show the marks' part in the clip playing.
    void ShowExportMarks();
    // True while a trip's clip plays: the marks' key, the clip's start on
    // the trip's clock and the trip's length.
    bool MarksOverTrip(std::string* key, int64_t* offset_us, int64_t* length_us) const;
    // Ctrl+E: opens "导出片段…" (export_dialog.h) for the marked span, whose
    // "导出" writes its package on a worker (span_export.h), the dialog and
    // the line showing its progress. False when no span is marked. Window
    // thread.
    bool ExportMarkedSpan();
    // The export dialog, once opened (null before). Window thread.
    CExportDlg* ExportDialog() { return export_dlg.get(); }
    const ExportMarks& Marks() const { return export_marks; }
    // The package of the last export that ended well ("" none). Window thread.
    const std::string& LastExportFolder() const { return last_export_folder; }
    // The time of the last picture shown (INT64_MIN before the first). Any thread.
    int64_t PictureTimeUs() const { return picture_time_us.load(); }

    // ---- the timeline (timeline_view.cpp; window thread) ----
    // The strip under the picture while a clip with a track plays.
    CTimelineStrip& Timeline() { return timeline; }
    bool TimelineShown() const { return timeline_wanted; }
    // The keys' jump to the next (+1) or previous (-1) mark: true when a
    // strip with marks is shown (a press past the last mark does nothing).
    bool JumpToTimelineMark(int direction);
    const TimelineRules& TimelineRulesInUse() const { return timeline_rules; }

  private:
    CString pending_path;
    // Window thread: while a track load is collecting, the addBaiduPos
    // argument texts of its points, in order.
    bool collecting_track_points = false;
    std::vector<std::vector<std::string>> pending_track_points;

    // Window thread: the watcher thread (owned) and the event that cuts its
    // pause short at exit.
    CWinThread* watch_thread = nullptr;
    CEvent watch_wakeup;

    // The playbacks' numbers, stop requests and reports, the outside file.
    CPlaybackSession playback{*this};
    bool torn_down = false;      // window thread
    bool closing = false;        // window thread: no new playback once set
    bool map_page_shown = false; // window thread: the last page asked for is the map page
    // Written by the window thread, read by the demux thread's
    // SetTotalDuration (which leaves the seek group hidden in full screen).
    std::atomic<bool> full_screen{false};
    std::vector<CWnd*> hidden_by_full_screen; // window thread: to show again
    CRect video_rect_before_full_screen;      // window thread
    // Window thread: the trip and the steps of playing it (trip_controller.h).
    CTripController trips{*this};
    // The timeline: the strip, whether it is wanted (a clip with a track
    // plays), the rules of its marks (window thread), and whether a press in
    // it is being dragged (window thread writes, the event loop reads: the
    // playback leaves the cursor alone meanwhile).
    CTimelineStrip timeline;
    bool timeline_wanted = false;
    TimelineRules timeline_rules;
    std::atomic<bool> timeline_dragging{false};
    // Over a trip the strip's clock is the trip's: the clips' spans on it, the
    // locked ones, and the span of the clip that plays (window thread
    // writes; the start is atomic as the event loop reads it).
    bool timeline_over_trip = false;
    std::vector<TimelineClipSpan> timeline_spans, timeline_locked;
    size_t timeline_clip = 0;
    std::atomic<double> timeline_clip_begin_s{0};
    // Goes to `time_s` on the strip's clock: a seek in the clip that plays,
    // or the trip's clip there started at that place.
    void SeekTimelineTo(double time_s);
    // Until this steady-clock count the telemetry line shows the values at
    // the pointer over the strip (window thread writes, any thread reads).
    std::atomic<int64_t> timeline_hover_until{0};
    bool TimelineHoverShown() const;
    afx_msg LRESULT OnTimelineFill(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnTimelineSeek(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnTimelineRelease(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnTimelineHover(WPARAM wp, LPARAM lp);
    afx_msg void OnTimelineMark(UINT id);
    afx_msg void OnImpactThreshold(UINT id);
    afx_msg void OnSpeedLimit(UINT id);
    // Takes the strip's band from the bottom of the video area's rectangle
    // `video` (dialog client pixels) and puts the strip there; hides it when
    // it is not wanted. Called by the layout.
    void PlaceTimeline(CRect* video);
    // Lays the window out again after the strip came or went.
    void RelayOutForTimeline();
    void HideTimeline();
    // The cursor at the seek bar's position, unless a drag holds it. Any thread.
    void MoveTimelineCursor(int position_ms);
    void LoadTimelineRules();
    void UpdateTimelineMenus();

    // ---- rough edges: notes, the play state, the whole track's clicks ----
    // Window thread. A short note (the volume, where a still went) shown for
    // `ms` milliseconds at the right of the menu bar, where the clip's name
    // stands otherwise; the time and the telemetry line keep their places.
    void ShowNote(const std::string& text, int ms);
    bool NoteShown() const;
    // The playing/paused/stopped mark left of it, from play_state.
    void ShowPlayState();
    // 上一段, 下一段 and 切换镜头 enabled only where they lead somewhere.
    void UpdateClipMenu();
    afx_msg LRESULT OnNoteExpired(WPARAM wp, LPARAM lp);
    std::string note_text;
    int64_t note_until = 0;   // steady-clock count
    unsigned note_number = 0; // the note a WM_NOTE_EXPIRED is for
    // The last place the trace reached (written by the engine's thread
    // through PostTracePoint, atomic), kept in the settings when a playback
    // stops and at the end; a map page that loads with nothing playing shows
    // it, or the world (ShowStartView). Window thread except RememberPlace.
    void RememberPlace(float longitude, float latitude);
    void SaveLastPlace();
    void ShowStartView();
    std::atomic<float> last_place_lng{0}, last_place_lat{0};
    // A click on the whole track (仅显示轨迹's or the trip's line), as the
    // map page posts it: the window seeks to the nearest fix's moment, across
    // the trip's clips. Window thread.
    void OnPageMessage(const std::string& page_uri, const std::string& text);
    void SeekToPlace(double longitude, double latitude);
    afx_msg LRESULT OnMapTrackClicked(WPARAM wp, LPARAM lp);
    double track_click_lng = 0, track_click_lat = 0;

    // ---- Viewing: live scrubbing, one step back, the digital zoom and the
    // telemetry caption over the picture (ui/viewing_view.cpp). ----
  public:
    // Event-loop thread: posts WM_VIDEO_MOUSE, handled on the window thread.
    void VideoMouse(VideoMouseKind kind, int button, int x, int y) override;
    // ',': the picture before the one on screen, paused (pauses first).
    bool StepBack();
    // 'T' and the menu: the caption on or off where the window is now (full
    // screen or not), remembered.
    void ToggleCaption();
    // Turns the caption of full screen or of the window on or off, remembered,
    // and shows the change at once.
    void FlipCaption(bool of_full_screen);
    // 'Z': the whole picture again. False while nothing plays.
    bool ResetZoom();
    // The caption for the picture at `picture_us`, handed to the engine's
    // display when its text, its size or its being wanted changed (`redraw`:
    // drawn at once over a paused picture). Any thread (the event loop through
    // SetElapsedTime, the window thread); takes caption_lock.
    void UpdatePictureCaption(int64_t picture_us, bool redraw = false);
    // Whether the caption is wanted where the window is now. Any thread.
    bool CaptionWanted() const;
    void ClearPictureCaption();
    void UpdateCaptionMenu();
    afx_msg void OnCaptionChoice(UINT id);
    afx_msg LRESULT OnVideoMouse(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnScrubTick(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnSliderHover(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnHoverShown(WPARAM wp, LPARAM lp);
    bool hover_end_posted = false; // window thread: a WM_HOVER_SHOWN is on its way
    // The seek bar dragged to `position_ms` (WM_SLIDER_MOVING), and let go.
    void ScrubTo(int position_ms);
    void EndScrub();
    // While the bar is dragged the engine's position reports leave the bar
    // and the elapsed label to the drag (window thread writes, the event loop
    // reads).
    std::atomic<bool> scrubbing{false};
    ScrubThrottle scrub;            // window thread
    bool scrub_tick_posted = false; // window thread: a WM_SCRUB_TICK is on its way
    // The digital zoom as the engine keeps it, in wheel notches (0: 1x .. 12:
    // 8x), and a drag in the zoomed picture (window thread).
    int zoom_notches = 0;
    bool zoom_dragging = false, zoom_drag_moved = false;
    CPoint zoom_drag_at;
    // Where the caption shows (the window thread writes; read by any thread).
    std::atomic<bool> caption_full_screen{true}, caption_window{false};
    // The caption handed over last: its text and font size (caption_lock).
    std::mutex caption_lock;
    std::string caption_text;
    int caption_px = 0;
    // Written by the window thread, read by SetElapsedTime on the event loop:
    // until this steady-clock count the elapsed label shows the volume.
    std::atomic<int64_t> volume_shown_until{0};

    // ---- Several cameras at once (camera_view.cpp) ----
    void LoadCameraSettings();
    // Gives the engine the cameras of the file in play_path; just before player_start.
    void ApplyCameraPlan();
    // V, H and U; false for another key.
    bool CameraKey(UINT vk);
    // `c` for a file whose video streams are the cameras; false when it has one.
    bool RotateFileCamera();
    void SetCameraLayout(int layout);
    void ToggleCameraMirror();
    void MoveInset();
    void UpdateCameraMenu();
    afx_msg void OnCameraCommand(UINT id);
    // Ctrl+S with other cameras or a mirrored one (camera_still.h); false for
    // one camera shown as it is.
    bool SaveCameraStill(int64_t picture_us, const std::string& text);
    ChannelPlan camera_plan;         // of the playback started last
    std::string camera_streams_path; // the file whose video streams are known
    std::vector<int> camera_streams; // its video streams' numbers
    int camera_rotation = 0;         // of those, the one shown large

  public:
    // ---- playback speed (speed_view.cpp; window thread) ----
    // The speed keys: '-' a step slower, '=' or the keypad's '+' a step faster,
    // Backspace back to 1x. False for any other key.
    bool SpeedKey(UINT vk);
    // Plays at `speed` from now on (and the clips after), ticks it in the
    // menu and shows it on the telemetry line.
    void SetPlaybackSpeed(double speed);

  private:
    afx_msg void OnPlaybackSpeed(UINT id);
    void LoadPlaybackSpeed();
    void UpdateSpeedMenu();
    // The speed last asked for (the engine takes it a moment later).
    double shown_speed = 1;
};

class CWayloomApp : public CWinApp
{
  public:
    CWayloomApp();
    BOOL InitInstance() override;
    // The window's keys in the interface's language, which the help command (F1) shows.
    CString GetHelpText() const override;

    // The file to play at start ("" none), set from the command line; or the
    // folders and files to play as a trip.
    std::string start_file;
    std::vector<std::string> start_trip;
    // The dialog while it runs (null otherwise). Window thread.
    CWayloomDlg* dialog = nullptr;
    // Set when the dialog ends: the start file could not be played.
    bool start_file_failed = false;

    DECLARE_MESSAGE_MAP()
};

// The whole program's window side: parses the command line, starts the
// framework and runs the dialog. Returns the exit status.
int RunWayloom(int argc, char** argv);
