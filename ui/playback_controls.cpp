// The glue between the dialog's controls and the playback engine: choosing a
// file, play, pause, stop, fast forward and rewind, seeking with the bar, the
// time labels, and the reset when the engine reports that it has stopped.
//
// play_state (a PlayState) becomes PLAY_STATE_STOPPED only when the stop
// report is handled; between a stop request and its report the commands act
// as in the old state.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include <cstdio>

#include "engine.h"
#include "media/media_open.h"
#include "next_input.h"
#include "player_messages.h"
#include "platform/shell.h"
#include "platform/translate.h"
#include "platform/web_browser.h"
#include "platform/window_thread.h"
#include "player_commands.h"
#include "resource.h"
#include "time_text.h"
#include "recent_files.h"
#include "wayloom_dlg.h"
#include "window_title.h"

namespace
{
// The open dialog's filters: the original video filter first, then every
// video type cameras write, in any case, then every file.
const char* const kVideoFilter =
    "视频文件(*.mp4/3gp/avi/flv)|*.mp4;*.MP4;*.3gp;*.3GP;*.avi;*.AVI;*.flv;*.FLV|"
    "所有支持的视频|*.[mM][pP]4;*.[mM][oO][vV];*.3[gG][pP];*.[aA][vV][iI];*.[fF][lL][vV];"
    "*.[tT][sS];*.[mM][kK][vV];*.[mM]4[vV]|"
    "所有文件|*||";
} // namespace

bool CWayloomDlg::SetPlayPath(const std::string& text)
{
    // The engine reads a NUL-terminated 500-byte buffer: a longer path is
    // refused whole, never cut to the name of another file.
    if (text.size() >= sizeof play_path) {
        play_path[0] = '\0';
        AfxMessageBox("文件路径太长，无法打开该文件！", MB_OK | MB_ICONWARNING);
        return false;
    }
    // The marks of the last clip are not this one's (over a trip, their
    // part in this clip).
    const bool changed = text != play_path;
    std::memcpy(play_path, text.c_str(), text.size() + 1);
    if (changed)
        ShowExportMarks();
    return true;
}

bool CWayloomDlg::Play()
{
    if (closing || play_path[0] == '\0')
        return false;
    int state = play_state.load();
    if (state == PLAY_STATE_STOPPED) {
        play_state.store(PLAY_STATE_PLAYING);
        zoom_notches = 0; // a new playback starts at 1x
        zoom_dragging = false;
        EndScrub();
        // The title names the file once the engine has opened it
        // (SetTotalDuration): a file that fails never names the window.
        const unsigned number =
            playback.Begin(trips.Plays(play_path) ? trips.Session().TitleText() + " \u2014 Wayloom"
                                                  : WindowTitleFor(play_path));
        FocusVideoArea();
        // The next clip of a trip goes on where the last one ended: its
        // trace goes on too. Any other start is a jump, and the map shows
        // its first point at street level.
        if (!trips.TakeTraceContinues())
            BeginTracePiece(true);
        StartTelemetry(number);
        ShowPlayState();
        ApplyCameraPlan();
        player_start(this);
        // The engine opens the trip's next clip while this one plays.
        player_set_next(trips.NextPath(play_path).c_str());
        return true;
    }
    if (state == PLAY_STATE_PAUSED) {
        play_state.store(PLAY_STATE_PLAYING);
        ShowPlayState();
        player_toggle_pause();
        return true;
    }
    return false;
}

void CWayloomDlg::Pause()
{
    if (play_state.load() == PLAY_STATE_PLAYING) {
        play_state.store(PLAY_STATE_PAUSED);
        ShowPlayState();
        player_toggle_pause();
    }
}

void CWayloomDlg::Stop()
{
    if (play_state.load() != PLAY_STATE_STOPPED)
        RequestStop();
}

void CWayloomDlg::RequestStop()
{
    // One request per playback: a second one while the first is carried out
    // can outlive that shutdown and end the next playback at its start.
    if (playback.TakeStopRequest())
        player_stop();
}

bool CWayloomDlg::SeekBy(int seconds)
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return false;
    int64_t target = static_cast<int64_t>(seconds) * 1000 + slider.GetPos();
    slider.SetPos(
        static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, target))));
    // The bar clamps to the file: seek to where the bar now stands, so the
    // label and the picture agree at both ends.
    SeekToBar();
    return true;
}

void CWayloomDlg::SeekToBar()
{
    int p = slider.GetPos();
    if (play_state.load() == PLAY_STATE_PAUSED)
        elapsed_label.SetWindowText(FormatElapsed(p).c_str());
    MoveTimelineCursor(p);
    BeginTracePiece();
    player_seek_to(p);
}

void CWayloomDlg::OnPlayButton()
{
    Play();
    FocusVideoArea();
}
void CWayloomDlg::OnPauseButton()
{
    Pause();
    FocusVideoArea();
}
void CWayloomDlg::OnStopButton()
{
    Stop();
    FocusVideoArea();
}
void CWayloomDlg::OnFastForward()
{
    SeekBy(5);
    FocusVideoArea();
}
void CWayloomDlg::OnRewind()
{
    SeekBy(-5);
    FocusVideoArea();
}

LRESULT CWayloomDlg::OnSliderMoving(WPARAM wp, LPARAM lp)
{
    // The picture follows the thumb (ui/viewing_view.cpp).
    if (static_cast<int>(wp) == IDC_SEEK_BAR)
        ScrubTo(static_cast<int>(lp));
    return 0;
}

LRESULT CWayloomDlg::OnSliderMoved(WPARAM wp, LPARAM)
{
    if (static_cast<int>(wp) != IDC_SEEK_BAR)
        return 0;
    EndScrub();
    SeekToBar();
    // The bar shows no focus: the keys go back to the picture, as after a
    // click on any button.
    FocusVideoArea();
    return 0;
}

void CWayloomDlg::OnOpenFile()
{
    OpenVideoFile(false);
}

void CWayloomDlg::OpenVideoFile(bool track_only)
{
    // Several clips chosen at once play as a trip; a track is one file's.
    DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | (track_only ? 0 : OFN_ALLOWMULTISELECT);
    CFileDialog dlg(TRUE, nullptr, nullptr, flags, kVideoFilter, nullptr, 0, TRUE);
    dlg.SetInitialFolder(RecentFolder());
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.GetPathNames().size() > 1) {
        OpenTrip(dlg.GetPathNames());
        return;
    }
    // POSIX paths are used as chosen: a backslash is part of a file name here.
    OpenChosenFile(dlg.GetPathName().str(), track_only);
}

void CWayloomDlg::OnRecentFile(UINT id)
{
    std::vector<std::string> list = LoadRecentFiles();
    size_t i = id - ID_RECENT_FILE_FIRST;
    if (i < list.size())
        OpenChosenFile(list[i], false);
}

void CWayloomDlg::UpdateRecentMenu()
{
    std::vector<MenuEntry> items;
    std::vector<std::string> list = LoadRecentFiles();
    for (size_t i = 0; i < list.size(); ++i) {
        gchar* shown = g_filename_display_name(list[i].c_str());
        items.push_back(
            {static_cast<UINT>(ID_RECENT_FILE_FIRST + i), std::to_string(i + 1) + "  " + shown});
        g_free(shown);
    }
    if (items.empty())
        items.push_back({ID_RECENT_NONE, AfxTranslate("（空）"), false});
    SetMenuItems(ID_RECENT_MENU, items);
}

void CWayloomDlg::OpenChosenFile(const std::string& path, bool track_only)
{
    if (!PathFileExists(path.c_str())) {
        play_path[0] = '\0';
        AfxMessageBox("没有找到该文件！", MB_OK);
        return;
    }
    if (track_only) {
        if (!SetPlayPath(path))
            return;
        if (LoadGpsTrack(this, path) == 0) {
            RememberRecentFile(path);
            UpdateRecentMenu();
        }
        return;
    }
    // What plays (a trip, say) is given up only for a file that opens; a
    // file's playback puts it among the recent files once it has opened
    // (OnPlaybackOpened).
    if (play_state.load() != PLAY_STATE_STOPPED && path.size() < sizeof play_path) {
        const int err = media_probe(path.c_str());
        if (err < 0) {
            char why[AV_ERROR_MAX_STRING_SIZE * 2];
            media_error_text(err, why, sizeof why);
            std::fprintf(stderr, "%s: %s\n", path.c_str(), why);
            ShowOpenFailed(path.c_str(), why);
            return;
        }
    }
    trips.Close(); // one file is a trip of its own no more
    if (play_state.load() == PLAY_STATE_STOPPED) {
        pending_path.Empty();
        if (SetPlayPath(path))
            Play();
    } else {
        if (path.size() >= sizeof play_path) {
            SetPlayPath(path); // refuses it with its message; the current file plays on
            return;
        }
        pending_path = path.c_str();
        RequestStop();
    }
}

void CWayloomDlg::SetPathFromOutside(const char* path)
{
    // The box's change handler starts the playback at once, as the next
    // playback number (set first: its demux thread may report at once);
    // without a new playback the path was refused.
    const bool has_path = path && *path;
    const unsigned next = playback.ExpectOutside(has_path);
    if (CWnd* box = GetDlgItem(IDC_PATH_BOX))
        box->SetWindowText(path);
    playback.OutsideStarted(has_path, next);
}

void CWayloomDlg::OnPathChanged()
{
    CString text;
    if (CWnd* box = GetDlgItem(IDC_PATH_BOX))
        box->GetWindowText(text);
    if (!SetPlayPath(text.str()))
        return;
    if (play_path[0] != '\0')
        Play();
}

// ---- the engine's reports ----------------------------------------------------------------
void CWayloomDlg::SetTotalDuration(int64_t duration_us)
{
    playback.EngineOpened();
    if (duration_us <= 0)
        return;
    std::string total = FormatTotal(duration_us);
    int64_t ms = duration_us / 1000;
    slider.SetRange(0, static_cast<int>(std::min<int64_t>(ms, INT32_MAX)), FALSE);
    PostMessage(WM_TIMELINE_FILL, playback.Number(), 0); // over the bar's range
    if (!full_screen.load()) {
        slider.ShowWindow(SW_SHOW);
        elapsed_label.ShowWindow(SW_SHOW);
        total_label.ShowWindow(SW_SHOW);
    }
    slider.SetPos(0);
    elapsed_label.SetWindowText("00:00:00/");
    total_label.SetWindowText(total.c_str());
    // After the fresh start: the bar then stands where the seek goes, and
    // follows the playback from there.
    ApplyTripSeek();
}

void CWayloomDlg::SetElapsedTime(double position_ms, const char* text)
{
    // Playback has begun: the map's library may load now (see wayloom_app.cpp).
    AfxPreloadWebBrowser();
    // A drag of the bar holds it and the label at the thumb.
    const bool scrubbed = scrubbing.load();
    double p = slider.GetPos();
    if (!scrubbed && position_ms >= p - 2000 && position_ms <= p + 2000)
        slider.SetPos(static_cast<int>(position_ms));
    MoveTimelineCursor(slider.GetPos());
    if (!scrubbed)
        elapsed_label.SetWindowText(text ? text : "");
    const int64_t picture = picture_time_us.load(std::memory_order_relaxed);
    UpdateTelemetryLine(picture != INT64_MIN ? picture : static_cast<int64_t>(position_ms * 1000));
}

void CWayloomDlg::PostPlayerStopped(bool input_refused)
{
    playback.EnginePostStopped(input_refused);
}

void CWayloomDlg::WaitOnScreen()
{
    // The window thread cannot wait for itself; no window thread, no window.
    if (AfxIsWindowThread() || !AfxHasWindowThread())
        return;
    for (int i = 0; i < 500 && !on_screen.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void CWayloomDlg::ShowMessageBox(const char* text)
{
    WaitOnScreen(); // a box over the window, not before it
    CPlaybackSession::EngineShowMessageBox(text);
}

void CWayloomDlg::ShowOpenFailed(const char* path, const char* reason)
{
    WaitOnScreen();
    CPlaybackSession::EngineShowOpenFailed(path, reason);
}

LRESULT CWayloomDlg::OnPlaybackOpened(WPARAM wp, LPARAM)
{
    if (playback.IsCurrent(static_cast<unsigned>(wp)))
        ShowPlayingClip();
    // A single file that played goes among the recent files (a trip's clips
    // do not), however it was opened: the menu, a drop, the command line.
    if (!playback.IsCurrent(static_cast<unsigned>(wp)) || play_path[0] == '\0' ||
        trips.Session().Active())
        return 0;
    RememberRecentFile(play_path);
    UpdateRecentMenu();
    return 0;
}

void CWayloomDlg::ResetSeekGroup()
{
    slider.SetPos(0);
    elapsed_label.SetWindowText("00:00:00/");
    total_label.SetWindowText("00:00:00");
    if (CWnd* video = GetDlgItem(IDC_VIDEO_AREA)) {
        CRect r;
        video->GetClientRect(&r);
        InvalidateRect(&r, TRUE);
        video->Invalidate(TRUE);
        UpdateWindow();
    }
    // The bar, the time and the line stay where they are, reset: the window
    // keeps its shape between playbacks.
    ClearTelemetry();
    HideTimeline();
}

LRESULT CWayloomDlg::OnPlayerStopped(WPARAM wp, LPARAM lp)
{
    playback.NoteStopReportHandled();
    // The engine reports each playback once; a report that does not carry the
    // current playback's number can only be a stray, and must not reset the
    // controls (or the path) of the playback started since.
    if (!playback.IsCurrent(static_cast<unsigned>(wp)))
        return 0;
    if (lp)
        play_path[0] = '\0'; // the file could not be played
    play_state.store(PLAY_STATE_STOPPED);
    ShowPlayState();
    SaveLastPlace();
    // The engine went on to the trip's next clip, whose picture is on screen
    // already: the video area is not cleared, and the clip is started (which
    // takes the running playback) by the trip's own step below.
    const bool continues = !lp && pending_path.IsEmpty() && !closing && player_next_continues();
    if (!continues) {
        ResetSeekGroup();
        SetWindowText(WindowTitleFor(nullptr).c_str());
        ShowPlayingClip();
    }
    if (pending_path.IsEmpty() && !closing &&
        trips.Continue(playback.StopRequestedFor(static_cast<unsigned>(wp))))
        return 0;
    if (continues) {
        // Not taken on after all: it ends without a report of its own.
        ResetSeekGroup();
        SetWindowText(WindowTitleFor(nullptr).c_str());
        ShowPlayingClip();
        player_stop();
    }
    if (!pending_path.IsEmpty() && !closing) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string next = pending_path.str();
        pending_path.Empty();
        if (SetPlayPath(next))
            Play();
    }
    return 0;
}
