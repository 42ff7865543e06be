// CPaintDC: a pixel-buffer context whose pixels go to the window's cairo
// context when the paint ends.
#include "platform/paint_dc.h"

#include <cairo.h>

COLORREF GetSysColor(int index)
{
    return index == COLOR_BTNFACE ? RGB(240, 240, 240) : RGB(255, 255, 255);
}

CPaintDC::CPaintDC(CWnd* wnd) : wnd_(wnd)
{
    CRect client;
    if (wnd_) wnd_->GetClientRect(&client);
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
        cairo_surface_t* img =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface_.Width(), surface_.Height());
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(img);
            surface_.CopyToXrgb32(cairo_image_surface_get_data(img), surface_.Width(), surface_.Height(),
                                  cairo_image_surface_get_stride(img));
            cairo_surface_mark_dirty(img);
            cairo_save(cr);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_rectangle(cr, 0, 0, surface_.Width(), surface_.Height());
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(img);
    }
    if (displaced_) SelectObject(displaced_);
    DeleteDC();
}
