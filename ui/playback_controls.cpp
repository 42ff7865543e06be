// The glue between the dialog's controls and the playback engine: choosing a
// file, play, pause, stop, fast forward and rewind, seeking with the bar, the
// time labels, and the reset when the engine reports that it has stopped.
//
// play_state: 0 stopped, 1 playing, 2 paused. It becomes 0 only when the stop
// report is handled; between a stop request and its report the commands act
// as in the old state.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "engine.h"
#include "platform/shell.h"
#include "platform/web_browser.h"
#include "player_commands.h"
#include "resource.h"
#include "time_text.h"
#include "wayloom_dlg.h"

namespace {
const char* const kVideoFilter = "视频文件(*.mp4/3gp/avi/flv)|*.mp4;*.MP4;*.3gp;*.3GP;*.avi;*.AVI;*.flv;*.FLV||";
}

bool CWayloomDlg::SetPlayPath(const std::string& text)
{
    // The engine reads a NUL-terminated 500-byte buffer: a longer path is
    // refused whole, never cut to the name of another file.
    if (text.size() >= sizeof play_path) {
        play_path[0] = '\0';
        AfxMessageBox("文件路径太长，无法打开该文件！", MB_OK | MB_ICONWARNING);
        return false;
    }
    std::memcpy(play_path, text.c_str(), text.size() + 1);
    return true;
}

bool CWayloomDlg::Play()
{
    if (closing || play_path[0] == '\0') return false;
    int state = play_state.load();
    if (state == 0) {
        play_state.store(1);
        const unsigned number = playback_number.fetch_add(1) + 1;
        FocusVideoArea();
        StartTelemetry(number);
        player_start(this);
        return true;
    }
    if (state == 2) {
        play_state.store(1);
        player_toggle_pause();
        return true;
    }
    return false;
}

void CWayloomDlg::Pause()
{
    if (play_state.load() == 1) {
        play_state.store(2);
        player_toggle_pause();
    }
}

void CWayloomDlg::Stop()
{
    if (play_state.load() != 0) RequestStop();
}

void CWayloomDlg::RequestStop()
{
    // One request per playback: a second one while the first is carried out
    // can outlive that shutdown and end the next playback at its start.
    unsigned number = playback_number.load();
    if (stop_requested_for == number) return;
    stop_requested_for = number;
    player_stop();
}

bool CWayloomDlg::SeekBy(int seconds)
{
    if (play_state.load() == 0) return false;
    int64_t target = static_cast<int64_t>(seconds) * 1000 + slider.GetPos();
    slider.SetPos(static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, target))));
    // The bar clamps to the file: seek to where the bar now stands, so the
    // label and the picture agree at both ends.
    SeekToBar();
    return true;
}

void CWayloomDlg::SeekToBar()
{
    int p = slider.GetPos();
    if (play_state.load() == 2) elapsed_label.SetWindowText(FormatElapsed(p).c_str());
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

LRESULT CWayloomDlg::OnSliderMoving(WPARAM, LPARAM) { return 0; }

LRESULT CWayloomDlg::OnSliderMoved(WPARAM wp, LPARAM)
{
    if (static_cast<int>(wp) != IDC_SEEK_BAR) return 0;
    SeekToBar();
    return 0;
}

void CWayloomDlg::OnOpenFile() { OpenVideoFile(false); }

void CWayloomDlg::OpenVideoFile(bool track_only)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kVideoFilter, nullptr, 0, TRUE);
    if (dlg.DoModal() != IDOK) return;
    // POSIX paths are used as chosen: a backslash is part of a file name here.
    std::string path = dlg.GetPathName().str();
    if (!PathFileExists(path.c_str())) {
        play_path[0] = '\0';
        AfxMessageBox("没有找到该文件！", MB_OK);
        return;
    }
    if (track_only) {
        if (!SetPlayPath(path)) return;
        LoadGpsTrack(this, path);
        return;
    }
    if (play_state.load() == 0) {
        pending_path.Empty();
        if (SetPlayPath(path)) Play();
    } else {
        if (path.size() >= sizeof play_path) {
            SetPlayPath(path);  // refuses it with its message; the current file plays on
            return;
        }
        pending_path = path.c_str();
        RequestStop();
    }
}

void CWayloomDlg::SetPathFromOutside(const char* path)
{
    if (CWnd* box = GetDlgItem(IDC_PATH_BOX)) box->SetWindowText(path);
}

void CWayloomDlg::OnPathChanged()
{
    CString text;
    if (CWnd* box = GetDlgItem(IDC_PATH_BOX)) box->GetWindowText(text);
    if (!SetPlayPath(text.str())) return;
    if (play_path[0] != '\0') Play();
}

// ---- the engine's reports ----------------------------------------------------------------
void CWayloomDlg::SetTotalDuration(int64_t duration_us)
{
    if (duration_us <= 0) return;
    std::string total = FormatTotal(duration_us);
    int64_t ms = duration_us / 1000;
    slider.SetRange(0, static_cast<int>(std::min<int64_t>(ms, INT32_MAX)), FALSE);
    slider.ShowWindow(SW_SHOW);
    elapsed_label.ShowWindow(SW_SHOW);
    total_label.ShowWindow(SW_SHOW);
    slider.SetPos(0);
    elapsed_label.SetWindowText("00:00:00/");
    total_label.SetWindowText(total.c_str());
}

void CWayloomDlg::SetElapsedTime(double position_ms, const char* text)
{
    // Playback has begun: the map's library may load now (see wayloom_app.cpp).
    AfxPreloadWebBrowser();
    double p = slider.GetPos();
    if (position_ms >= p - 2000 && position_ms <= p + 2000) slider.SetPos(static_cast<int>(position_ms));
    elapsed_label.SetWindowText(text ? text : "");
    const int64_t picture = picture_time_us.load(std::memory_order_relaxed);
    UpdateTelemetryLine(picture != INT64_MIN ? picture : static_cast<int64_t>(position_ms * 1000));
}

void CWayloomDlg::PostPlayerStopped()
{
    WPARAM number = playback_number.load();
    stop_reports_posted.fetch_add(1);
    PostMessage(WM_PLAYER_STOPPED, number, 0);
}

void CWayloomDlg::ShowMessageBox(const char* text) { AfxMessageBox(text ? text : "", MB_OK); }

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
    slider.ShowWindow(SW_HIDE);
    elapsed_label.ShowWindow(SW_HIDE);
    total_label.ShowWindow(SW_HIDE);
    ClearTelemetry();
}

LRESULT CWayloomDlg::OnPlayerStopped(WPARAM wp, LPARAM)
{
    ++stop_reports_handled;
    // A report of an earlier playback (the engine can report one stop twice)
    // must not reset the controls of the playback started since.
    if (static_cast<unsigned>(wp) != playback_number.load()) return 0;
    play_state.store(0);
    ResetSeekGroup();
    if (!pending_path.IsEmpty() && !closing) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string next = pending_path.str();
        pending_path.Empty();
        if (SetPlayPath(next)) Play();
    }
    return 0;
}
