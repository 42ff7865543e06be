// CVideoArea: the video area (control 1001), a black frame that the playback
// engine draws into from its own thread. Whenever the toolkit paints it black
// again (a new size, a part uncovered), it posts WM_VIDEO_AREA_PAINTED to its
// parent, which arrives once that paint is over, so that the picture can be put
// back on top of it. Window thread.
#pragma once
#include "platform/wnd.h"

class CVideoArea : public CStatic
{
  protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
