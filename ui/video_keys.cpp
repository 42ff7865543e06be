// The engine's keys while the video area has the keyboard focus. The video
// area is an external renderer's window: it takes the focus (keys only, never
// mouse buttons, which belong to the renderer) and hands the keys on as
// engine commands. Enter, Escape and Tab stay with the dialog.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include "player_commands.h"
#include "resource.h"
#include "wayloom_dlg.h"

namespace {
gboolean OnVideoKey(GtkWidget*, GdkEventKey* e, gpointer data)
{
    auto* dlg = dynamic_cast<CWayloomDlg*>(CWnd::FromHandle(static_cast<HWND>(data)));
    if (!dlg) return FALSE;
    // Keys with Control or Alt are shortcuts of the desktop, not the engine's.
    if (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
    return dlg->HandleVideoKey(e->keyval) ? TRUE : FALSE;
}
}  // namespace

void CWayloomDlg::InstallVideoKeys()
{
    CWnd* video = GetDlgItem(IDC_VIDEO_AREA);
    if (!video || !video->GetWidget()) return;
    GtkWidget* w = video->GetWidget();
    gtk_widget_add_events(w, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
    gtk_widget_set_can_focus(w, TRUE);
    g_signal_connect(w, "key-press-event", G_CALLBACK(OnVideoKey), GetSafeHwnd());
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

bool CWayloomDlg::HandleVideoKey(unsigned keyval)
{
    if (play_state.load() == 0) return false;
    switch (keyval) {
    case GDK_KEY_space:
    case GDK_KEY_p:
    case GDK_KEY_P:
        if (play_state.load() == 1)
            Pause();
        else
            Play();
        return true;
    case GDK_KEY_Left:
        SeekBy(-5);
        return true;
    case GDK_KEY_Right:
        SeekBy(5);
        return true;
    case GDK_KEY_Up:
        SeekBy(60);
        return true;
    case GDK_KEY_Down:
        SeekBy(-60);
        return true;
    case GDK_KEY_Page_Up:
        SeekBy(600);
        return true;
    case GDK_KEY_Page_Down:
        SeekBy(-600);
        return true;
    case GDK_KEY_f:
    case GDK_KEY_F:
        player_toggle_full_screen();
        return true;
    case GDK_KEY_s:
    case GDK_KEY_S:
        player_step_frame();
        return true;
    case GDK_KEY_w:
    case GDK_KEY_W:
        player_set_show_mode(0);
        return true;
    case GDK_KEY_e:
    case GDK_KEY_E:
        player_set_show_mode(1);
        return true;
    case GDK_KEY_r:
    case GDK_KEY_R:
        player_set_show_mode(2);
        return true;
    default:
        return false;
    }
}
