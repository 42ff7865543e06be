// The window's keys. The dialog looks at every key first, wherever the focus
// is (PreTranslateMessage; text fields keep their typing): the window's own
// shortcuts (Ctrl+O, Ctrl+Q, Ctrl+S, F11 and f for full screen, Escape to leave it,
// the volume keys, n and b for the timeline's marks, the speed keys),
// then the engine's keys, passed on as engine commands (on the seek bar
// too), and Enter, which closes the window also from the map; a key nobody
// takes gets default handling.
// The video area is an external renderer's window: it takes the focus (keys
// only, never mouse buttons, which belong to the renderer) and the framework
// hands its keys to the dialog as WM_KEYDOWN as well.
#include "player_commands.h"
#include "resource.h"
#include "wayloom_dlg.h"

namespace
{
// Carries out the engine command of virtual key vk; false when the key is
// none or nothing plays. Window thread.
bool PassEngineKey(CWayloomDlg& dlg, UINT vk)
{
    if (dlg.play_state.load() == PLAY_STATE_STOPPED)
        return false;
    if (dlg.ShiftTrack(vk))
        return true;
    switch (vk) {
    case VK_SPACE:
    case 'P':
        if (dlg.play_state.load() == PLAY_STATE_PLAYING)
            dlg.Pause();
        else
            dlg.Play();
        return true;
    case VK_LEFT:
        dlg.SeekBy(-5);
        return true;
    case VK_RIGHT:
        dlg.SeekBy(5);
        return true;
    case VK_UP:
        dlg.SeekBy(60);
        return true;
    case VK_DOWN:
        dlg.SeekBy(-60);
        return true;
    case VK_PRIOR:
        dlg.SeekBy(600);
        return true;
    case VK_NEXT:
        dlg.SeekBy(-600);
        return true;
    case 'S':
        player_step_frame();
        return true;
    case VK_OEM_COMMA:
        return dlg.StepBack();
    case 'Z':
        return dlg.ResetZoom();
    case 'W':
        player_set_show_mode(SHOW_MODE_VIDEO);
        return true;
    case 'E':
        player_set_show_mode(SHOW_MODE_WAVES);
        return true;
    case 'R':
        player_set_show_mode(SHOW_MODE_SPECTRUM);
        return true;
    default:
        return false;
    }
}
} // namespace

BOOL CWayloomDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    UINT vk = static_cast<UINT>(msg->wParam);
    bool control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    if (control && !alt) {
        if (vk == 'O') {
            OnOpenFile();
            return TRUE;
        }
        if (vk == 'Q') {
            OnExitCommand();
            return TRUE;
        }
        // The picture on screen as a still.
        if (vk == 'S' && SaveStillPicture())
            return TRUE;
        if (vk == 'E' && ExportMarkedSpan())
            return TRUE;
        return FALSE;
    }
    if (control || alt)
        return FALSE;
    if (vk == VK_F11 || vk == 'F') {
        ToggleFullScreen();
        return TRUE;
    }
    if (vk == '9' || vk == VK_DIVIDE || vk == '0' || vk == VK_MULTIPLY) {
        ChangeVolume(vk == '9' || vk == VK_DIVIDE ? -1 : 1);
        return TRUE;
    }
    if (vk == 'M') {
        ToggleMute();
        return TRUE;
    }
    if (vk == 'T') {
        ToggleCaption();
        return TRUE;
    }
    if (SpeedKey(vk))
        return TRUE;
    if (MarkForExport(vk))
        return TRUE;
    if (vk == VK_GREATER || vk == VK_LESS) {
        StepTrip(vk == VK_GREATER ? 1 : -1);
        return TRUE;
    }
    if (vk == 'L') {
        OnShowDrives();
        return TRUE;
    }
    if ((vk == 'N' || vk == 'B') && JumpToTimelineMark(vk == 'N' ? 1 : -1))
        return TRUE;
    if (vk == 'C' && Trip().HasOtherChannel()) {
        OnSwitchChannel();
        return TRUE;
    }
    if ((vk == 'C' && RotateFileCamera()) || CameraKey(vk))
        return TRUE;
    if (vk == VK_ESCAPE && IsFullScreen()) {
        SetWindowFullScreen(false);
        return TRUE;
    }
    // Enter closes the window wherever the focus is, as Escape does, also
    // from the map, whose page would take it for a button of its own; only
    // a push button of the bar keeps it, to be pressed.
    CWnd* focus = CWnd::FromHandle(msg->hwnd);
    const int focus_id = focus ? focus->GetDlgCtrlID() : 0;
    if (vk == VK_RETURN && !(focus_id >= IDC_REWIND && focus_id <= IDC_SHOW_TRACK_ONLY)) {
        OnOK();
        return TRUE;
    }
    // The seek keys keep their steps on the seek bar too; it keeps only
    // Home and End, which nothing else takes.
    return PassEngineKey(*this, vk) ? TRUE : FALSE;
}

void CWayloomDlg::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    // Keys with Control or Alt are shortcuts of the desktop, not the engine's.
    bool shortcut = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
    if (shortcut || !PassEngineKey(*this, key))
        Default();
}

bool CWayloomDlg::HandleVideoKey(unsigned keyval)
{
    // Given as the toolkit names the key; the engine's keys are virtual keys.
    return PassEngineKey(*this, VirtualKeyFromKeyval(keyval));
}

void CWayloomDlg::FocusVideoArea()
{
    // Only when it has moved away: a focus change repaints the area, and a
    // paused picture would not be drawn again.
    if (VideoAreaHasFocus())
        return;
    if (CWnd* video = GetDlgItem(IDC_VIDEO_AREA))
        video->SetFocus();
}

bool CWayloomDlg::VideoAreaHasFocus()
{
    CWnd* f = CWnd::GetFocus();
    return f && f == GetDlgItem(IDC_VIDEO_AREA);
}
