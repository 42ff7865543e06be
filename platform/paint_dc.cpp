// CPaintDC: a pixel-buffer context whose pixels go to the window's cairo
// context when the paint ends.
#include "platform/paint_dc.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>

COLORREF GetSysColor(int index)
{
    return index == COLOR_BTNFACE ? RGB(240, 240, 240) : RGB(255, 255, 255);
}

BOOL GdiFlush()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return FALSE;
    gdk_display_sync(display); // a round trip: the server has done all we asked
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) : wnd_(wnd)
{
    CRect client;
    if (wnd_)
        wnd_->GetClientRect(&client);
    int w = client.Width() > 0 ? client.Width() : 1;
    int h = client.Height() > 0 ? client.Height() : 1;
    CreateCompatibleDC(nullptr);
    surface_.CreateCompatibleBitmap(nullptr, w, h);
    displaced_ = SelectObject(&surface_);
    FillSolidRect(0, 0, w, h, GetSysColor(COLOR_BTNFACE));
    SetBkColor(RGB(255, 255, 255));
}

CPaintDC::~CPaintDC()
{
    cairo_t* cr = wnd_ ? wnd_->PaintContext() : nullptr;
    if (cr && surface_.Width() > 0) {
        // Only the part the toolkit redraws goes out: a label's new text
        // repaints a label's worth of the dialog, not the whole of it.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        int left = std::max(0, static_cast<int>(std::floor(x1)));
        int top = std::max(0, static_cast<int>(std::floor(y1)));
        int right = std::min(surface_.Width(), static_cast<int>(std::ceil(x2)));
        int bottom = std::min(surface_.Height(), static_cast<int>(std::ceil(y2)));
        if (right > left && bottom > top) {
            cairo_surface_t* img =
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, right - left, bottom - top);
            if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
                cairo_surface_flush(img);
                surface_.CopyToXrgb32(cairo_image_surface_get_data(img), right - left, bottom - top,
                                      cairo_image_surface_get_stride(img), left, top);
                cairo_surface_mark_dirty(img);
                cairo_save(cr);
                cairo_set_source_surface(cr, img, left, top);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_rectangle(cr, left, top, right - left, bottom - top);
                cairo_fill(cr);
                cairo_restore(cr);
            }
            cairo_surface_destroy(img);
        }
    }
    if (displaced_)
        SelectObject(displaced_);
    DeleteDC();
}
