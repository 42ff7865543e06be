/*
 * Lets the default painting run first, then queues a notice without data.
 */
#include "video_area.h"

#include "resource.h"

BEGIN_MESSAGE_MAP(CVideoArea, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CVideoArea::OnPaint()
{
    Default(); // black
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_VIDEO_AREA_PAINTED, 0, 0);
}
