// Proportional layout: each registered control takes fixed percentages of the
// change of the dialog's client size, always measured from its rectangle at
// registration, so no rounding error accumulates.
// Window thread; pixels.
#pragma once
#include "platform/wnd.h"

struct tagCONTROL {
    CWnd* control = nullptr; // not owned
    CRect initial_rect;      // dialog client coordinates at registration
    int x_percent = 0;       // share of the width change added to the left edge
    int y_percent = 0;       // share of the height change added to the top edge
    int width_percent = 0;   // share of the width change added to the width
    int height_percent = 0;  // share of the height change added to the height
};

// The rectangle of a record for a client size change of dx, dy: every product
// formed first, then divided by 100 in 32-bit arithmetic truncating toward zero.
CRect LayoutRect(const tagCONTROL& record, int dx, int dy);
