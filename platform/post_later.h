// A message posted to a window after a delay (a one-shot timer).
#pragma once
#include "platform/wnd.h"

// Posts msg (wp, lp) to the window `hwnd` names once `delay_ms` milliseconds
// have passed, on the window thread, if it names a live window then. Call on
// the window thread (the timer runs in its main loop).
void AfxPostMessageLater(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, unsigned delay_ms);
