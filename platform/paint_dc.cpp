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

namespace
{
// The part of the client area the toolkit redraws in this paint: all of it
// outside a paint.
CRect RedrawnPart(CWnd* wnd, const CRect& client)
{
    cairo_t* cr = wnd ? wnd->PaintContext() : nullptr;
    if (!cr)
        return client;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    CRect part(std::max(client.left, static_cast<LONG>(std::floor(x1))),
               std::max(client.top, static_cast<LONG>(std::floor(y1))),
               std::min(client.right, static_cast<LONG>(std::ceil(x2))),
               std::min(client.bottom, static_cast<LONG>(std::ceil(y2))));
    return part.IsRectEmpty() ? CRect(0, 0, 1, 1) : part;
}
} // namespace

CPaintDC::CPaintDC(CWnd* wnd) : wnd_(wnd)
{
    CRect client(0, 0, 1, 1);
    if (wnd_)
        wnd_->GetClientRect(&client);
    if (client.IsRectEmpty())
        client = CRect(0, 0, 1, 1);
    // Only the part the toolkit redraws is drawn and put out: a label's new
    // text costs a label's worth of pixels, not the whole dialog's. The
    // window origin maps the handler's client coordinates into that part.
    part_ = RedrawnPart(wnd_, client);
    CreateCompatibleDC(nullptr);
    surface_.CreateCompatibleBitmap(nullptr, part_.Width(), part_.Height());
    displaced_ = SelectObject(&surface_);
    SetWindowOrg(part_.left, part_.top);
    FillSolidRect(part_, GetSysColor(COLOR_BTNFACE));
    SetBkColor(RGB(255, 255, 255));
}

CPaintDC::~CPaintDC()
{
    cairo_t* cr = wnd_ ? wnd_->PaintContext() : nullptr;
    const int w = surface_.Width(), h = surface_.Height();
    if (cr && w > 0 && h > 0) {
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(img);
            surface_.CopyToXrgb32(cairo_image_surface_get_data(img), w, h,
                                  cairo_image_surface_get_stride(img));
            cairo_surface_mark_dirty(img);
            cairo_save(cr);
            cairo_set_source_surface(cr, img, part_.left, part_.top);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_rectangle(cr, part_.left, part_.top, w, h);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(img);
    }
    if (displaced_)
        SelectObject(displaced_);
    DeleteDC();
}
