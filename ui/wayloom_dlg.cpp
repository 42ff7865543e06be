// The main dialog: construction, initialisation, painting, the layout and the
// way out. Playback commands are in playback_controls.cpp, the map side in
// map_view.cpp and network_watch.cpp.
#include "wayloom_dlg.h"

#include "display.h"
#include "display_units.h"
#include "engine.h"
#include "map_tiles.h"
#include "player_commands.h"
#include "platform/paint_dc.h"
#include "platform/shell.h"
#include "platform/window_thread.h"
#include "resource.h"
#include "span_export.h"
#include "settings_notice.h"
#include "still_worker.h"
#include "trip_scan.h"

BEGIN_MESSAGE_MAP(CWayloomDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_GETMINMAXINFO()
ON_WM_SYSCOMMAND()
ON_WM_SIZE()
ON_WM_KEYDOWN()
ON_WM_CLOSE()
ON_COMMAND(ID_EXIT, OnExitCommand)
ON_COMMAND(ID_OPEN_FILE, OnOpenFile)
ON_COMMAND_RANGE(ID_RECENT_FILE_FIRST, ID_RECENT_FILE_LAST, OnRecentFile)
ON_COMMAND_RANGE(ID_TILE_SOURCE_FIRST, ID_TILE_SOURCE_LAST, OnTileSource)
ON_COMMAND(ID_OPEN_FOLDER, OnOpenFolder)
ON_COMMAND(ID_NEXT_CLIP, OnNextClip)
ON_COMMAND(ID_PREV_CLIP, OnPrevClip)
ON_COMMAND(ID_SWITCH_CHANNEL, OnSwitchChannel)
ON_COMMAND_RANGE(ID_CAMERA_LAYOUT_FIRST, ID_CAMERA_CORNER, OnCameraCommand)
ON_COMMAND(ID_EXPORT_GPX, OnExportGpx)
ON_COMMAND(ID_EXPORT_SPAN, OnExportSpan)
ON_COMMAND(ID_SHOW_DRIVES, OnShowDrives)
ON_COMMAND_RANGE(ID_UNITS_METRIC, ID_UNITS_IMPERIAL, OnUnits)
ON_COMMAND(ID_LOAD_TRACK, OnLoadTrack)
ON_MESSAGE(WM_TRIP_CLIPS, OnTripClips)
ON_MESSAGE(WM_STILL_SAVED, OnStillSaved)
ON_MESSAGE(WM_SPAN_EXPORT_PROGRESS, OnSpanExportProgress)
ON_MESSAGE(WM_SPAN_EXPORTED, OnSpanExported)
ON_MESSAGE(WM_SETTINGS_NOTICE, OnSettingsNotice)
ON_MESSAGE(WM_TIMELINE_FILL, OnTimelineFill)
ON_MESSAGE(WM_TIMELINE_SEEK, OnTimelineSeek)
ON_MESSAGE(WM_TIMELINE_RELEASE, OnTimelineRelease)
ON_MESSAGE(WM_TIMELINE_HOVER, OnTimelineHover)
ON_COMMAND_RANGE(ID_TIMELINE_MARK_FIRST, ID_TIMELINE_MARK_LAST, OnTimelineMark)
ON_COMMAND_RANGE(ID_IMPACT_FIRST, ID_IMPACT_LAST, OnImpactThreshold)
ON_COMMAND_RANGE(ID_SPEED_LIMIT_FIRST, ID_SPEED_LIMIT_LAST, OnSpeedLimit)
ON_COMMAND_RANGE(ID_PLAYBACK_SPEED_FIRST, ID_PLAYBACK_SPEED_LAST, OnPlaybackSpeed)
ON_WM_DROPFILES()
ON_COMMAND(ID_PLAY, OnPlayButton)
ON_COMMAND(ID_PAUSE, OnPauseButton)
ON_COMMAND(ID_STOP, OnStopButton)
ON_BN_CLICKED(IDC_PLAY, OnPlayButton)
ON_BN_CLICKED(IDC_PAUSE, OnPauseButton)
ON_BN_CLICKED(IDC_STOP, OnStopButton)
ON_BN_CLICKED(IDC_FAST_FORWARD, OnFastForward)
ON_BN_CLICKED(IDC_REWIND, OnRewind)
ON_BN_CLICKED(IDC_CLEAR_TRACK, OnClearTrack)
ON_BN_CLICKED(IDC_SHOW_TRACK_ONLY, OnShowTrackOnly)
ON_EN_CHANGE(IDC_PATH_BOX, OnPathChanged)
ON_MESSAGE(WM_SLIDER_MOVING, OnSliderMoving)
ON_MESSAGE(WM_SLIDER_MOVED, OnSliderMoved)
ON_MESSAGE(WM_PLAYER_STOPPED, OnPlayerStopped)
ON_MESSAGE(WM_PLAYBACK_OPENED, OnPlaybackOpened)
ON_MESSAGE(WM_SHOW_TRACE_POINT, OnShowTracePoint)
ON_MESSAGE(WM_RESET_TRACE, OnResetTrace)
ON_MESSAGE(WM_SHOW_WHOLE_TRACE, OnShowWholeTrace)
ON_MESSAGE(WM_SHOW_NETWORK_PAGE, OnShowNetworkPage)
ON_MESSAGE(WM_VIDEO_AREA_PAINTED, OnVideoAreaPainted)
ON_MESSAGE(WM_VIDEO_CLICKED, OnVideoClicked)
ON_MESSAGE(WM_VIDEO_MOUSE, OnVideoMouse)
ON_MESSAGE(WM_SCRUB_TICK, OnScrubTick)
ON_MESSAGE(WM_SLIDER_HOVER, OnSliderHover)
ON_MESSAGE(WM_HOVER_SHOWN, OnHoverShown)
ON_COMMAND_RANGE(ID_CAPTION_FULL_SCREEN, ID_CAPTION_WINDOW, OnCaptionChoice)
ON_MESSAGE(WM_NOTE_EXPIRED, OnNoteExpired)
ON_MESSAGE(WM_MAP_TRACK_CLICKED, OnMapTrackClicked)
ON_EVENT(CWayloomDlg, IDC_BROWSER, DISPID_DOCUMENTCOMPLETE, OnDocumentComplete,
         VTS_DISPATCH VTS_PVARIANT)
END_MESSAGE_MAP()

CWayloomDlg::CWayloomDlg(CWnd* parent) : CDialogEx(IDD_WAYLOOM_DIALOG, parent)
{
    app_icon = LoadIconResource(IDR_MAINFRAME);
}

CWayloomDlg::~CWayloomDlg()
{
    Teardown();
    for (INT_PTR i = 0; i < controls.GetSize(); ++i)
        delete controls[i];
    controls.RemoveAll();
}

void CWayloomDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_BROWSER, browser);
    DDX_Control(dx, IDC_SEEK_BAR, slider);
    DDX_Control(dx, IDC_TOTAL, total_label);
    DDX_Control(dx, IDC_ELAPSED, elapsed_label);
    DDX_Control(dx, IDC_VIDEO_AREA, video_area);
    DDX_Control(dx, IDC_TELEMETRY, telemetry_panel.Label());
    DDX_Control(dx, IDC_TIMELINE, timeline);
}

BOOL CWayloomDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    CRect client, outer;
    GetClientRect(&client);
    GetWindowRect(&outer);
    layout_client_width = client.Width();
    layout_client_height = client.Height();
    min_window_width = outer.Width();
    min_window_height = outer.Height();

    SetIcon(app_icon, TRUE);
    SetIcon(app_icon, FALSE);
    CenterWindow();

    AddControl(GetDlgItem(IDC_VIDEO_AREA), 0, 0, 60, 96);
    AddControl(GetDlgItem(IDC_BROWSER), 60, 0, 40, 96);
    AddControl(GetDlgItem(IDC_BAR_BACKGROUND), 0, 96, 100, 4);
    AddControl(GetDlgItem(IDC_SEEK_BAR), 0, 96, 56, 1);
    AddControl(GetDlgItem(IDC_ELAPSED), 56, 96, 2, 1);
    AddControl(GetDlgItem(IDC_TOTAL), 58, 96, 2, 1);
    for (int i = 0; i < 7; ++i)
        AddControl(GetDlgItem(IDC_REWIND + i), 27 + 3 * i, 99, 2, 1);
    // The telemetry line takes the bar's free space right of the last button
    // (which ends at 47 % of a width change) to the dialog's right edge.
    AddControl(GetDlgItem(IDC_TELEMETRY), 48, 96, 52, 4);

    CWnd* video = GetDlgItem(IDC_VIDEO_AREA);
    CRect vr;
    video->GetWindowRect(&vr);
    video_window_handle = video->GetNativeWindowId();
    video_width.store(vr.Width());
    video_height.store(vr.Height());

    play_path[0] = '\0';
    trace_view.SetCurrentPoint(0, 0);
    // A page call made outside the map view's queue (a test reading the
    // page) may have held back the queued calls: they go on after it, from a
    // posted message, as the page must not be called from inside the bridge.
    trace_view.Page().SetCallEndHandler([this] {
        if (trace_view.CallsHeldBack())
            PostMessage(WM_SHOW_TRACE_POINT, 0, 0);
    });
    play_state.store(PLAY_STATE_STOPPED);
    video_area_ready.store(1, std::memory_order_release);

    UpdateSliderBitmaps();
    slider.EnableFocusRect(FALSE, FALSE);
    slider.SetMargin(1, 1, 1, 1);
    slider.EnableDrawnLook();

    pending_path.Empty();
    SetupMapTiles();
    UpdateTileSourceMenu();
    network_state.store(-1);
    watch_running.store(1);
    watch_wakeup.ResetEvent();
    watch_thread = AfxBeginThread(&CWayloomDlg::NetworkWatchThread, this);

    UpdateRecentMenu();
    UpdateClipMenu();
    LoadTimelineRules();
    LoadPlaybackSpeed();
    LoadVolume();
    // A settings file that could not be read whole, or a save that failed,
    // is said once in the window (also when found before it was up).
    StartSettingsNotice(GetSafeHwnd(), WM_SETTINGS_NOTICE);
    LoadDisplayUnits();
    UpdateUnitsMenu();
    {
        const CaptionChoice caption = LoadCaptionChoice();
        caption_full_screen.store(caption.full_screen);
        caption_window.store(caption.window);
        UpdateCaptionMenu();
    }
    LoadCameraSettings();
    DragAcceptFiles(TRUE);
    FocusVideoArea();
    return TRUE;
}

void CWayloomDlg::OnPaint()
{
    CPaintDC dc(this);
    if (IsIconic()) {
        // The icon, centred in the client area.
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
        int icon_width = GetSystemMetrics(SM_CXICON);
        int icon_height = GetSystemMetrics(SM_CYICON);
        CRect client;
        GetClientRect(&client);
        int x = (client.Width() - icon_width + 1) / 2;
        int y = (client.Height() - icon_height + 1) / 2;
        dc.DrawIcon(x, y, app_icon);
        return;
    }
    if (CWnd* video = GetDlgItem(IDC_VIDEO_AREA)) {
        CRect r;
        video->GetClientRect(&r);
        dc.FillSolidRect(r, RGB(0, 0, 0));
    }
    CDialogEx::OnPaint();
}

// The toolkit has painted the video area black over the engine's picture (after a
// size change or when uncovered). Once that paint has reached the screen the
// engine, which draws over its own connection, puts the picture back.
void CWayloomDlg::VideoClicked()
{
    PostMessage(WM_VIDEO_CLICKED, 0, 0);
}

// A click in the video area pauses or resumes, as the pause key does.
LRESULT CWayloomDlg::OnVideoClicked(WPARAM, LPARAM)
{
    if (play_state.load() == PLAY_STATE_PLAYING)
        Pause();
    else if (play_state.load() == PLAY_STATE_PAUSED)
        Play();
    return 0;
}

LRESULT CWayloomDlg::OnVideoAreaPainted(WPARAM, LPARAM)
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return 0;
    GdiFlush();
    player_video_area_changed();
    return 0;
}

LRESULT CWayloomDlg::OnSettingsNotice(WPARAM, LPARAM)
{
    // Found at start-up: said once the window is on screen, over it.
    if (!closing && !IsWindowVisible())
        PostMessage(WM_SETTINGS_NOTICE, 0, 0);
    else if (!closing)
        ShowSettingsNotices();
    return 0;
}

HICON CWayloomDlg::OnQueryDragIcon()
{
    return app_icon;
}

void CWayloomDlg::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize.x = min_window_width;
    info->ptMinTrackSize.y = min_window_height;
    Default();
}

void CWayloomDlg::OnSysCommand(UINT id, LPARAM lp)
{
    (void)lp;
    UINT cmd = id & 0xFFF0;
    // Pictures wait until the layout has handed over the new size.
    if (cmd == SC_MAXIMIZE || cmd == SC_RESTORE)
        video_area_ready.store(0, std::memory_order_release);
    // Restoring returns to the reference size: give the controls their
    // template rectangles first, so that their present (larger) sizes do not
    // hold the window at the maximised size. The WM_SIZE that follows lays
    // them out again from the same records.
    if (cmd == SC_RESTORE && IsZoomed()) {
        for (INT_PTR i = 0; i < controls.GetSize(); ++i) {
            tagCONTROL* r = controls[i];
            if (!r->control || !IsWindow(r->control->GetSafeHwnd()))
                continue;
            const CRect& to = r->initial_rect;
            r->control->MoveWindow(to.left, to.top, to.Width(), to.Height(), FALSE);
        }
    }
    Default();
}

// ---- layout ----------------------------------------------------------------------------
void CWayloomDlg::AddControl(CWnd* control, int x_percent, int y_percent, int width_percent,
                             int height_percent)
{
    auto* r = new tagCONTROL;
    r->control = control;
    r->x_percent = x_percent;
    r->y_percent = y_percent;
    r->width_percent = width_percent;
    r->height_percent = height_percent;
    if (control) {
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        r->initial_rect = rect;
    }
    controls.Add(r);
}

void CWayloomDlg::OnSize(UINT type, int cx, int cy)
{
    Default();
    if (type == SIZE_MINIMIZED)
        return;
    if (IsFullScreen()) {
        LayOutFullScreen(cx, cy);
        return;
    }
    LayOutControls(cx, cy);
}

void CWayloomDlg::StoreVideoAreaSize()
{
    CWnd* video = GetDlgItem(IDC_VIDEO_AREA);
    if (!video)
        return;
    CRect now;
    video->GetWindowRect(&now);
    video_width.store(now.Width());
    video_height.store(now.Height());
    video_area_ready.store(1, std::memory_order_release);
    // The engine sets its surface to the new size and draws the picture again,
    // with the caption at the size for it.
    if (play_state.load() != PLAY_STATE_STOPPED) {
        UpdatePictureCaption(picture_time_us.load());
        player_video_area_changed();
    }
}

void CWayloomDlg::LayOutControls(int cx, int cy)
{
    if (play_state.load() != PLAY_STATE_STOPPED)
        refresh_video_area(video_width.load(), video_height.load());
    int dx = cx - layout_client_width;
    int dy = cy - layout_client_height;
    INT_PTR count = controls.GetSize();
    for (INT_PTR i = 0; i < count; ++i) {
        tagCONTROL* r = controls[i];
        if (!r->control || !IsWindow(r->control->GetSafeHwnd()))
            continue;
        CRect to = LayoutRect(*r, dx, dy);
        if (i == 0)
            PlaceTimeline(&to);
        r->control->MoveWindow(to.left, to.top, to.Width(), to.Height(), TRUE);
        if (i == 0)
            StoreVideoAreaSize();
    }
    UpdateSliderBitmaps();
    if (network_state.load() != 1)
        ShowOfflinePage();
}

void CWayloomDlg::UpdateSliderBitmaps()
{
    if (!slider.GetSafeHwnd())
        return;
    CRect r;
    slider.GetWindowRect(&r);
    slider.SetTrackSize(r.Width(), r.Height());
    slider.LoadChannelBitmaps(146, 147, FALSE);
    slider.LoadThumbBitmaps(148, 149, TRUE, SLIDER_KEY_FROM_PIXEL, 0, 0);
}

// ---- the way out -----------------------------------------------------------------------
bool CWayloomDlg::ConfirmExit()
{
    if (AfxMessageBox("确定要退出吗？", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return false;
    Teardown();
    return true;
}

void CWayloomDlg::OnClose()
{
    if (ConfirmExit())
        Default();
}

void CWayloomDlg::OnExitCommand()
{
    if (ConfirmExit())
        EndDialog(IDCANCEL);
}

// Enter and Escape end the dialog without the question, but through the same
// shut-down, so the engine never draws into a window that is gone.
void CWayloomDlg::OnOK()
{
    Teardown();
    CDialogEx::OnOK();
}

void CWayloomDlg::OnCancel()
{
    Teardown();
    CDialogEx::OnCancel();
}

void CWayloomDlg::Teardown()
{
    if (torn_down)
        return;
    torn_down = true;
    closing = true;
    StopSettingsNotice();
    StopTripScan();
    StopStillSave();
    StopSpanExport();
    if (export_dlg && export_dlg->GetSafeHwnd())
        export_dlg->DestroyWindow();
    play_path[0] = '\0';
    pending_path.Empty();
    if (play_state.load() != PLAY_STATE_STOPPED) {
        unsigned before = playback.StopReportsPosted();
        bool had_request = playback.StopRequestedFor(playback.Number());
        RequestStop();
        // The engine may still show a box or report on its way out: keep the
        // window thread's loop running until its stop report has been handled
        // (or, with the window already gone, posted).
        if (AfxIsWindowThread())
            PumpMessagesUntil(
                [&] {
                    if (GetSafeHwnd())
                        return play_state.load() == PLAY_STATE_STOPPED;
                    return had_request || playback.StopReportsPosted() != before;
                },
                15000);
    }
    player_join_event_loop();
    SaveLastPlace();
    StopWatcher();
    SetTrackWindow(nullptr);
}

void CWayloomDlg::StopWatcher()
{
    watch_running.store(0);
    watch_wakeup.SetEvent();
    delete watch_thread; // waits for the thread, which the event has woken
    watch_thread = nullptr;
}
