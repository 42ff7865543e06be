// CDC: a drawing context over the pixel buffer of the bitmap selected into it.
//
// Everything is plain C++ on pixel buffers, exact and testable without a
// display; a paint context (platform window layer) selects a colour bitmap of
// the window's client size, draws, and hands its pixels to the screen.
//
// Thread: a context belongs to the thread that draws with it (the window thread
// for everything on screen); nothing here locks. Units: logical coordinates,
// which are pixels offset by the window origin (device = logical - origin).
// Colour rules of blits between formats:
//   colour -> monochrome: a source pixel equal to the SOURCE context's
//     background colour becomes white (1), every other pixel black (0);
//   monochrome -> colour: white (1) becomes the DESTINATION context's
//     background colour, black (0) its text colour.
#pragma once
#include <memory>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_types.h"

class CDC
{
  public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Makes this a memory context with a 1 x 1 monochrome bitmap selected, text
    // colour black, background colour white, origin 0, 0. dc (may be null: the
    // screen) gives the mapping mode nothing; it is accepted for the familiar
    // call shape. FALSE if this context was already created.
    BOOL CreateCompatibleDC(CDC* dc);

    // Ends the context: the selected bitmap is released (not freed). TRUE.
    BOOL DeleteDC();

    // True between CreateCompatibleDC and DeleteDC.
    bool IsCreated() const { return created_; }

    // Selects bitmap (which must hold a picture and not be selected into
    // another context) and returns the one it displaces (the context's own
    // default bitmap the first time; hand it back to restore). Null on failure,
    // and nothing changes. The context does not own a selected bitmap.
    CBitmap* SelectObject(CBitmap* bitmap);
    CBitmap* GetCurrentBitmap() const { return selected_; }

    // Copies w x h pixels from src at (xs, ys) to (x, y) combining them with
    // raster operation rop (SRCCOPY, SRCAND, SRCPAINT, ... of gdi_types.h; src
    // may be null for rops without a source, and may be this context; the
    // areas may overlap). Pixels outside either bitmap are left out. FALSE for
    // a rop that needs a pattern, a missing source, or a context not created.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop);

    // The pixel at a logical point; CLR_INVALID outside the bitmap.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(CPoint p) const { return GetPixel(p.x, p.y); }
    // Sets one pixel and returns the colour stored (a monochrome bitmap stores
    // the nearer of black and white by brightness); CLR_INVALID outside.
    COLORREF SetPixel(int x, int y, COLORREF colour);

    // Both return the previous colour.
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return bk_colour_; }
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return text_colour_; }

    // Inverts every other pixel of the one-pixel frame of rect (right and
    // bottom exclusive), in a checkerboard fixed to device pixels; drawing the
    // same rectangle again restores the pixels exactly.
    void DrawFocusRect(const CRect& rect);

    // Fills the rectangle with colour (on a monochrome bitmap the nearer of
    // black and white); like the call it is modelled on, it leaves the
    // background colour set to colour.
    void FillSolidRect(const CRect& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);

    // Draws the icon's picture with its top-left corner at logical (x, y), at
    // its own size; pixels outside the bitmap are left out (on a monochrome
    // bitmap each is the nearer of black and white). FALSE for a null icon or
    // a context not created.
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(CPoint p, HICON icon) { return DrawIcon(p.x, p.y, icon); }

    // The logical point that lands on device pixel 0, 0. Returns the old one.
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(CPoint p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return origin_; }

    // Stored and read back; drawing always uses one pixel per unit.
    int SetMapMode(int mode);
    int GetMapMode() const { return map_mode_; }
    CSize SetWindowExt(CSize ext);
    CSize GetWindowExt() const { return window_ext_; }
    CSize SetViewportExt(CSize ext);
    CSize GetViewportExt() const { return viewport_ext_; }

    // The selected bitmap's area in logical coordinates; SIMPLEREGION, or
    // NULLREGION when the context has no bitmap.
    int GetClipBox(CRect* rect) const;

    // Always false: there are no printer contexts here.
    BOOL IsPrinting() const { return FALSE; }

  private:
    friend class CBitmap;
    void ForgetBitmap(CBitmap* bitmap); // bitmap is being destroyed
    // The selected bitmap's pixel at a logical point, or null outside it.
    COLORREF* PixelAt(int x, int y) const;

    bool created_ = false;
    std::unique_ptr<CBitmap> default_bitmap_; // 1 x 1 monochrome, as a new context has
    CBitmap* selected_ = nullptr;
    COLORREF text_colour_ = RGB(0, 0, 0);
    COLORREF bk_colour_ = RGB(255, 255, 255);
    CPoint origin_;
    int map_mode_ = MM_TEXT;
    CSize window_ext_{1, 1};
    CSize viewport_ext_{1, 1};
};
