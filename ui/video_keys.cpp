// The engine's keys while the video area has the keyboard focus. The video
// area is an external renderer's window: it takes the focus (keys only, never
// mouse buttons, which belong to the renderer) and the framework hands its
// keys to the dialog as WM_KEYDOWN; the dialog passes the engine's keys on as
// engine commands and leaves every other key to default handling. Enter,
// Escape and Tab stay with the dialog.
#include "player_commands.h"
#include "resource.h"
#include "wayloom_dlg.h"

namespace {
// Carries out the engine command of virtual key vk; false when the key is
// none or nothing plays. Window thread.
bool PassEngineKey(CWayloomDlg& dlg, UINT vk)
{
    if (dlg.play_state.load() == 0) return false;
    if (dlg.ShiftTrack(vk)) return true;
    switch (vk) {
    case VK_SPACE:
    case 'P':
        if (dlg.play_state.load() == 1)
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
    case 'F':
        player_toggle_full_screen();
        return true;
    case 'S':
        player_step_frame();
        return true;
    case 'W':
        player_set_show_mode(0);
        return true;
    case 'E':
        player_set_show_mode(1);
        return true;
    case 'R':
        player_set_show_mode(2);
        return true;
    default:
        return false;
    }
}
}  // namespace

void CWayloomDlg::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    // Keys with Control or Alt are shortcuts of the desktop, not the engine's.
    bool shortcut = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
    // Ctrl+S: the picture on screen as a still.
    if (key == 'S' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 && SaveStillPicture()) return;
    if (shortcut || !PassEngineKey(*this, key)) Default();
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
    if (VideoAreaHasFocus()) return;
    if (CWnd* video = GetDlgItem(IDC_VIDEO_AREA)) video->SetFocus();
}

bool CWayloomDlg::VideoAreaHasFocus()
{
    CWnd* f = CWnd::GetFocus();
    return f && f == GetDlgItem(IDC_VIDEO_AREA);
}
