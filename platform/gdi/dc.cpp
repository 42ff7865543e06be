/*
 * Draws on the bitmap selected into a context: block copies with raster operations, single pixels,
 * fills, focus frames and icons. CreateCompatibleDC must come first, as it supplies the 1 x 1
 * bitmap that stands in whenever no other is selected. A context and its bitmap point at each
 * other through selected_ and selected_into_, and both links must change together. Drawing
 * subtracts origin_ from logical coordinates to get device pixels and clips to the bitmap. Pixels
 * on a monochrome bitmap are kept at 0 or kWhite.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/icon.h"

namespace
{

// Also serves as the mask that keeps the low 24 bits of a colour.
constexpr COLORREF kWhite = 0xFFFFFF;

// The nearer of black and white, as a solid colour lands on a monochrome bitmap.
COLORREF nearest_mono(COLORREF c)
{
    // The threshold is an average of 128: RGB(255, 129, 0) sums to 384 and turns white, RGB(255,
    // 128, 0) to 383 and turns black.
    const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
    return sum >= 3 * 128 ? kWhite : 0;
}

// Low nibble of the truth table: the operation for pattern bit 0. Bit i of it
// is the result for source bit (i >> 1) and destination bit (i & 1).
bool uses_pattern(DWORD rop)
{
    // Equal halves mean the pattern has no effect: SRCCOPY has 0xCC and passes, PATCOPY has 0xF0
    // and needs a pattern.
    const unsigned table = (rop >> 16) & 0xFF;
    return (table >> 4) != (table & 0xF);
}
bool uses_source(DWORD rop)
{
    // Bits 0-1 hold the results for source 0 and bits 2-3 those for source 1. For 0xC they are 0
    // and 3, so the source matters; for 0x5 both are 1, so it does not.
    const unsigned n = (rop >> 16) & 0xF;
    return (n & 3) != (n >> 2);
}

// Applies the operation bitwise to 24-bit source and destination words.
COLORREF apply_rop(unsigned nibble, COLORREF s, COLORREF d)
{
    COLORREF r = 0;
    // Each set table bit adds the positions where source and destination have that combination.
    // For 0x6, bits 1 and 2 give (~s & d) | (s & ~d), an exclusive or.
    for (unsigned i = 0; i < 4; ++i) {
        if (!((nibble >> i) & 1))
            continue;
        const COLORREF sv = (i & 2) ? s : ~s;
        const COLORREF dv = (i & 1) ? d : ~d;
        r |= sv & dv;
    }
    return r & kWhite;
}

} // namespace

CDC::CDC() = default;

CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* /*dc*/)
{
    if (created_)
        return FALSE;
    default_bitmap_ = std::make_unique<CBitmap>();
    // The bitmap is created before it is linked, because Allocate refuses a bitmap that is already
    // selected.
    default_bitmap_->CreateBitmap(1, 1, 1, 1, nullptr);
    default_bitmap_->selected_into_ = this;
    selected_ = default_bitmap_.get();
    text_colour_ = RGB(0, 0, 0);
    bk_colour_ = RGB(255, 255, 255);
    origin_ = CPoint();
    map_mode_ = MM_TEXT;
    window_ext_ = CSize(1, 1);
    viewport_ext_ = CSize(1, 1);
    created_ = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    // The link is cut before default_bitmap_ is destroyed, so its destructor does not call back
    // into this context. A caller's bitmap is merely released and keeps its pixels.
    if (selected_)
        selected_->selected_into_ = nullptr;
    selected_ = nullptr;
    default_bitmap_.reset();
    created_ = false;
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!created_ || !bitmap || !bitmap->GetSafeHandle())
        return nullptr;
    if (bitmap == selected_)
        return selected_;
    // One bitmap can be in one context at a time, since it has a single back link; here it belongs
    // to another.
    if (bitmap->selected_into_)
        return nullptr;
    // The returned bitmap may be this context's own default one, which stays owned here and dies
    // with DeleteDC.
    CBitmap* old = selected_;
    old->selected_into_ = nullptr;
    bitmap->selected_into_ = this;
    selected_ = bitmap;
    return old;
}

void CDC::ForgetBitmap(CBitmap* bitmap)
{
    if (selected_ != bitmap)
        return;
    bitmap->selected_into_ = nullptr;
    // The default bitmap steps in, so a created context still has something to draw on.
    selected_ = default_bitmap_.get();
    if (selected_)
        selected_->selected_into_ = this;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    if (!created_ || !selected_ || uses_pattern(rop))
        return FALSE;
    const bool need_source = uses_source(rop);
    // A null src is fine for operations that ignore the source, such as BLACKNESS.
    if (need_source && (!src || !src->created_ || !src->selected_))
        return FALSE;
    if (w <= 0 || h <= 0)
        return TRUE;

    CBitmap& dst_bm = *selected_;
    // Device coordinates of the two corners.
    const long dx0 = static_cast<long>(x) - origin_.x;
    const long dy0 = static_cast<long>(y) - origin_.y;
    long sx0 = 0, sy0 = 0;
    int src_w = 0, src_h = 0;
    if (need_source) {
        sx0 = static_cast<long>(xs) - src->origin_.x;
        sy0 = static_cast<long>(ys) - src->origin_.y;
        src_w = src->selected_->width_;
        src_h = src->selected_->height_;
    }
    // Clip the offsets i, j (0..w-1, 0..h-1) so both pixels exist.
    long i0 = std::max(0L, -dx0), j0 = std::max(0L, -dy0);
    // With dx0 = -3, w = 10 and a bitmap 5 wide, i runs from 3 up to but not including 8, which
    // lands on columns 0 to 4.
    long i1 = std::min(static_cast<long>(w), dst_bm.width_ - dx0);
    long j1 = std::min(static_cast<long>(h), dst_bm.height_ - dy0);
    if (need_source) {
        i0 = std::max(i0, -sx0);
        j0 = std::max(j0, -sy0);
        i1 = std::min(i1, src_w - sx0);
        j1 = std::min(j1, src_h - sy0);
    }
    // A copy that is clipped away entirely still counts as success.
    if (i0 >= i1 || j0 >= j1)
        return TRUE;
    const long cw = i1 - i0, ch = j1 - j0;

    // The source pixels, already in the destination's format. Taken before
    // any write, so overlapping areas of one bitmap copy correctly.
    std::vector<COLORREF> s(static_cast<size_t>(cw * ch), 0);
    if (need_source) {
        const CBitmap& src_bm = *src->selected_;
        // Going from colour to monochrome, pixels equal to the source context's background become
        // white and the rest black. The other way, white takes this context's background colour
        // and black its text colour.
        const bool src_mono = src_bm.IsMonochrome();
        const bool dst_mono = dst_bm.IsMonochrome();
        for (long j = 0; j < ch; ++j) {
            const COLORREF* row = src_bm.pixels_.data() + (sy0 + j0 + j) * src_w + (sx0 + i0);
            for (long i = 0; i < cw; ++i) {
                COLORREF c = row[i] & kWhite;
                if (!src_mono && dst_mono)
                    c = (c == (src->bk_colour_ & kWhite)) ? kWhite : 0;
                else if (src_mono && !dst_mono)
                    c = c ? (bk_colour_ & kWhite) : (text_colour_ & kWhite);
                s[static_cast<size_t>(j * cw + i)] = c;
            }
        }
    }
    // The low half of the table is enough, because uses_pattern has already refused codes whose
    // halves differ.
    const unsigned nibble = (rop >> 16) & 0xF;
    for (long j = 0; j < ch; ++j) {
        COLORREF* row = dst_bm.pixels_.data() + (dy0 + j0 + j) * dst_bm.width_ + (dx0 + i0);
        const COLORREF* src_row = s.data() + j * cw;
        // The three operations every paint uses, directly; the rest by table.
        switch (nibble) {
        case 0xC:
            std::copy(src_row, src_row + cw, row);
            break; // SRCCOPY
        case 0x8:
            for (long i = 0; i < cw; ++i)
                row[i] &= src_row[i];
            break; // SRCAND
        case 0xE:
            for (long i = 0; i < cw; ++i)
                row[i] |= src_row[i];
            break; // SRCPAINT
        default:
            for (long i = 0; i < cw; ++i)
                row[i] = apply_rop(nibble, src_row[i], row[i]);
        }
    }
    return TRUE;
}

// Returns null for a point outside the bitmap, which is how the pixel methods clip. The pointer
// goes stale once the bitmap's pixels are replaced or freed.
COLORREF* CDC::PixelAt(int x, int y) const
{
    if (!selected_)
        return nullptr;
    const long dx = static_cast<long>(x) - origin_.x, dy = static_cast<long>(y) - origin_.y;
    if (dx < 0 || dy < 0 || dx >= selected_->width_ || dy >= selected_->height_)
        return nullptr;
    return &selected_->pixels_[static_cast<size_t>(dy * selected_->width_ + dx)];
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const COLORREF* p = PixelAt(x, y);
    return p ? *p : CLR_INVALID;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    COLORREF* p = PixelAt(x, y);
    if (!p)
        return CLR_INVALID;
    *p = selected_->IsMonochrome() ? nearest_mono(colour) : (colour & kWhite);
    // This is the colour as stored, which on a monochrome bitmap can differ from the one asked
    // for.
    return *p;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    const COLORREF old = bk_colour_;
    bk_colour_ = colour & kWhite;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    const COLORREF old = text_colour_;
    text_colour_ = colour & kWhite;
    return old;
}

void CDC::DrawFocusRect(const CRect& rect)
{
    if (!selected_ || rect.IsRectEmpty())
        return;
    auto invert = [&](long lx, long ly) {
        COLORREF* p = PixelAt(static_cast<int>(lx), static_cast<int>(ly));
        // Parity is taken in device pixels, so the dots stay put when the origin moves: (0, 0) is
        // inverted, (1, 0) is not.
        const long device_sum = (lx - origin_.x) + (ly - origin_.y);
        if (p && (device_sum & 1) == 0)
            *p = (~*p) & kWhite;
    };
    // Each frame pixel exactly once, so a second call undoes the first.
    const long l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    for (long xx = l; xx <= r; ++xx) {
        invert(xx, t);
        // In a frame one row high, top and bottom coincide, and a second inversion would cancel
        // the first.
        if (b != t)
            invert(xx, b);
    }
    // The corners were handled with the top and bottom rows, so the sides leave them out.
    for (long yy = t + 1; yy < b; ++yy) {
        invert(l, yy);
        if (r != l)
            invert(r, yy);
    }
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour)
{
    // The background colour changes even when the rectangle is empty or nothing is selected, and
    // later monochrome-to-colour copies use it.
    SetBkColor(colour);
    if (!selected_ || rect.IsRectEmpty())
        return;
    CBitmap& bm = *selected_;
    const COLORREF c = bm.IsMonochrome() ? nearest_mono(colour) : (colour & kWhite);
    const long x0 = std::max(0L, static_cast<long>(rect.left) - origin_.x);
    const long y0 = std::max(0L, static_cast<long>(rect.top) - origin_.y);
    const long x1 =
        std::min(static_cast<long>(bm.width_), static_cast<long>(rect.right) - origin_.x);
    const long y1 =
        std::min(static_cast<long>(bm.height_), static_cast<long>(rect.bottom) - origin_.y);
    for (long yy = y0; yy < y1; ++yy)
        for (long xx = x0; xx < x1; ++xx)
            bm.pixels_[static_cast<size_t>(yy * bm.width_ + xx)] = c;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    FillSolidRect(CRect(x, y, x + cx, y + cy), colour);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    const IconPicture* picture = IconPictureOf(icon);
    if (!created_ || !picture)
        return FALSE;
    // The loops index by width and height, so a pixel array of another size is refused first.
    if (picture->pixels.size() !=
        static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height))
        return FALSE;
    // Going through SetPixel applies the origin, clipping and monochrome rounding; pixels that
    // fall outside are skipped and the result is still TRUE.
    for (int row = 0; row < picture->height; ++row)
        for (int col = 0; col < picture->width; ++col)
            SetPixel(x + col, y + row,
                     picture->pixels[static_cast<size_t>(row) * picture->width + col]);
    return TRUE;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = origin_;
    // The origin is the logical point shown at device (0, 0): after SetWindowOrg(10, 20), logical
    // x = 15 is column 5.
    origin_ = CPoint(x, y);
    return old;
}

int CDC::SetMapMode(int mode)
{
    const int old = map_mode_;
    // The mode and both extents are stored and handed back; the drawing methods here use origin_
    // alone and do no scaling.
    map_mode_ = mode;
    return old;
}

CSize CDC::SetWindowExt(CSize ext)
{
    const CSize old = window_ext_;
    window_ext_ = ext;
    return old;
}

CSize CDC::SetViewportExt(CSize ext)
{
    const CSize old = viewport_ext_;
    viewport_ext_ = ext;
    return old;
}

int CDC::GetClipBox(CRect* rect) const
{
    if (!rect)
        return ERROR_REGION;
    if (!selected_) {
        *rect = CRect();
        return NULLREGION;
    }
    *rect =
        CRect(origin_.x, origin_.y, origin_.x + selected_->width_, origin_.y + selected_->height_);
    // The box is in logical coordinates: origin (10, 20) and a 100 x 50 bitmap give 10, 20 to 110,
    // 70.
    return SIMPLEREGION;
}
