// Short notes at the right of the menu bar (the volume, where a still went),
// shown for a few seconds in place of the clip's name, and the mark of the
// play state beside them. The bar's labels keep their own texts and sizes.
#include <chrono>

#include "platform/translate.h"
#include "platform/window_thread.h"
#include "resource.h"
#include "wayloom_dlg.h"

namespace
{
int64_t SteadyCount()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
} // namespace

void CWayloomDlg::ShowNote(const std::string& text, int ms)
{
    note_text = text;
    note_until = SteadyCount() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::milliseconds(ms))
                                     .count();
    ++note_number;
    SetMenuBarText(text);
    AfxPostMessageAfter(GetSafeHwnd(), ms, WM_NOTE_EXPIRED, note_number, 0);
}

bool CWayloomDlg::NoteShown() const
{
    return !note_text.empty() && SteadyCount() < note_until;
}

LRESULT CWayloomDlg::OnNoteExpired(WPARAM wp, LPARAM)
{
    // Only the last note's own time ends it.
    if (static_cast<unsigned>(wp) != note_number || closing)
        return 0;
    note_text.clear();
    ShowPlayingClip();
    return 0;
}

void CWayloomDlg::ShowPlayState()
{
    switch (play_state.load()) {
    case PLAY_STATE_PLAYING:
        SetMenuBarState(std::string("\u25B6 ") + AfxTranslate("播放中"));
        break;
    case PLAY_STATE_PAUSED:
        SetMenuBarState(std::string("\u275A\u275A ") + AfxTranslate("已暂停"));
        break;
    default:
        SetMenuBarState(std::string("\u25A0 ") + AfxTranslate("已停止"));
        break;
    }
}
