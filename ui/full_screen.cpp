// Full screen in the main window: the video area alone fills the screen; the
// map, the control bar and the menu go until full screen ends (F11, f, or
// Escape), and the layout then puts everything back where it was.
#include "resource.h"
#include "wayloom_dlg.h"

void CWayloomDlg::ToggleFullScreen()
{
    SetWindowFullScreen(!IsFullScreen());
}

void CWayloomDlg::SetWindowFullScreen(bool on)
{
    if (on == IsFullScreen() || IsIconic())
        return;
    CWnd* video = GetDlgItem(IDC_VIDEO_AREA);
    if (on) {
        // Pictures wait until the video area has its new size.
        video_area_ready.store(0, std::memory_order_release);
        full_screen.store(true);
        video->GetWindowRect(&video_rect_before_full_screen);
        ScreenToClient(&video_rect_before_full_screen);
        hidden_by_full_screen.clear();
        for (INT_PTR i = 0; i < controls.GetSize(); ++i) {
            CWnd* c = controls[i]->control;
            if (!c || c == video || !c->IsWindowVisible())
                continue;
            c->ShowWindow(SW_HIDE);
            hidden_by_full_screen.push_back(c);
        }
        SetFullScreen(true);
    } else {
        video_area_ready.store(0, std::memory_order_release);
        full_screen.store(false);
        // The video area's full-screen size would hold the window at the
        // screen's size: back to its last place first, as a restore does.
        const CRect& r = video_rect_before_full_screen;
        video->MoveWindow(r.left, r.top, r.Width(), r.Height(), FALSE);
        SetFullScreen(false);
        for (CWnd* c : hidden_by_full_screen)
            if (IsWindow(c->GetSafeHwnd()))
                c->ShowWindow(SW_SHOW);
        hidden_by_full_screen.clear();
        // The seek group follows the playback, which may have started or
        // ended meanwhile.
        int show = play_state.load() != PLAY_STATE_STOPPED ? SW_SHOW : SW_HIDE;
        slider.ShowWindow(show);
        elapsed_label.ShowWindow(show);
        total_label.ShowWindow(show);
        // The WM_SIZE of the smaller window lays everything out again.
    }
    // The caption of the mode now (each mode has its own choice).
    UpdatePictureCaption(picture_time_us.load(), true);
    FocusVideoArea();
}

void CWayloomDlg::LayOutFullScreen(int cx, int cy)
{
    CWnd* video = GetDlgItem(IDC_VIDEO_AREA);
    if (!video)
        return;
    video->MoveWindow(0, 0, cx, cy, TRUE);
    if (timeline.GetSafeHwnd())
        timeline.ShowWindow(SW_HIDE); // the layout shows it again afterwards
    StoreVideoAreaSize();
}
