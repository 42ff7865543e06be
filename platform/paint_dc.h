// CPaintDC: the drawing context of one WM_PAINT. It is a CDC over a colour
// bitmap of the part of the client area being redrawn (its window origin at
// that part's corner, so a handler draws in client coordinates and whatever
// falls outside is dropped; GetClipBox says which part it is), first filled
// with the dialog background colour; a handler draws into it (directly or
// through an off-screen context that copies into it) and, when the CPaintDC is
// destroyed, its pixels are put on screen in one step.
//
// Thread: window thread, inside the window's WM_PAINT handler. Created outside
// a paint it draws nowhere: the pixels are dropped (invalidate instead).
#pragma once
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/wnd.h"

// The colour a dialog's background is painted with (COLOR_BTNFACE).
constexpr int COLOR_BTNFACE = 15;
COLORREF GetSysColor(int index);

// Returns once everything the window thread has drawn so far has reached the
// screen, for a caller that lets another drawer (with a connection to the display
// of its own) draw over it next. Window thread.
BOOL GdiFlush();

class CPaintDC : public CDC
{
  public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    // The window being painted.
    CWnd* GetWindow() const { return wnd_; }

  private:
    CWnd* wnd_;
    CRect part_;
    CBitmap surface_;
    CBitmap* displaced_ = nullptr;
};
