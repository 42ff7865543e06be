// A list box: rows of text in a scrolled list, some of them headings that
// group the rows below them. A click (or Enter) on a row chooses it: the
// parent gets WM_COMMAND with LBN_DBLCLK and the control's id. Made by a
// dialog template's ControlKind::ListBox control.
//
// Thread: the window thread, like every control; the rows live in the
// toolkit's widgets.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wnd.h"

// WM_COMMAND code: a row was chosen (clicked, or Enter on it).
constexpr WORD LBN_DBLCLK = 2;
constexpr int LB_ERR = -1;

class CListBox : public CWnd
{
  public:
    // Appends a row; returns its index. A heading shows in bold and cannot
    // be chosen or selected.
    int AddString(const std::string& text, bool heading = false);
    // Changes the text of a row (kept a heading or not).
    void SetText(int index, const std::string& text);
    void ResetContent();
    int GetCount() const;
    // The row's text ("" past the end).
    std::string GetText(int index) const;
    bool IsHeading(int index) const;
    // A value the caller keeps with a row (0 until set).
    void SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    // Selects the row (LB_ERR: none) and scrolls it into view, without a
    // notification: the selection shows, the choice is the user's.
    void SetCurSel(int index);
    int GetCurSel() const;
    // Where the row is on the screen (empty when it is not shown).
    CRect GetItemScreenRect(int index) const;
};

// Message map entry. Handler: void fn(). A row of list box id was chosen.
#define ON_LBN_DBLCLK(id, fn)                                                                      \
    {                                                                                              \
        WM_COMMAND, LBN_DBLCLK, static_cast<UINT>(id), AFX_THUNK(self->fn(); return 0)             \
    }                                                                                              \
    ,
