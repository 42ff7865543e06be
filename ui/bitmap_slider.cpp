/*
 * Draws a slider from bitmaps or from plain filled rectangles and turns mouse and keys into a
 * position that it posts to the parent. Everything rests on pos inside range_min and range_max:
 * PosToPixel and PixelToPos translate between it and the centre of the thumb, and handlers change
 * the state and invalidate, leaving the drawing to Paint. Window calls go through Services(),
 * which is either the control's own window or a replacement set from outside. SetTrackSize belongs
 * before LoadChannelBitmaps, which resizes the window to it, and the channel belongs before the
 * thumb, because a thumb loaded without a channel takes the track size from the client area.
 */
#include "bitmap_slider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "memory_dc.h"
#include "platform/paint_dc.h"

namespace
{

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Makes mask a monochrome picture of image with 1 where image has the key
// colour (key SLIDER_KEY_FROM_PIXEL: the colour of image's pixel kx, ky) and
// turns those pixels of image itself black, so that the image can be ORed
// onto a background the mask has cleared.
bool build_mask(CBitmap& image, CBitmap& mask, COLORREF key, int kx, int ky)
{
    const int w = image.Width(), h = image.Height();
    mask.DeleteObject();
    // One plane of one bit per pixel. The blit from the colour image below depends on this: GDI
    // sets a bit to 1 where the source pixel equals the source DC's background colour and to 0
    // elsewhere.
    if (!mask.CreateBitmap(w, h, 1, 1, nullptr))
        return false;
    CDC image_dc, mask_dc;
    image_dc.CreateCompatibleDC(nullptr);
    mask_dc.CreateCompatibleDC(nullptr);
    CBitmap* old_image = image_dc.SelectObject(&image);
    CBitmap* old_mask = mask_dc.SelectObject(&mask);
    if (!old_image || !old_mask)
        return false;
    if (key == SLIDER_KEY_FROM_PIXEL)
        key = image_dc.GetPixel(kx, ky);
    // A key pixel outside the picture gives no key colour: the mask stays all
    // 0 (nothing transparent) instead of keying on whatever CLR_INVALID becomes.
    if (key == CLR_INVALID)
        return true;
    // Only the three colour bytes are kept, as the top byte of a COLORREF can carry palette flags.
    const COLORREF old_bk = image_dc.SetBkColor(key & 0xFFFFFF);
    mask_dc.BitBlt(0, 0, w, h, &image_dc, 0, 0, SRCCOPY);
    // From here the blit runs the other way. A monochrome source paints its 0 bits in the target's
    // text colour and its 1 bits in the background colour, so white text and black background make
    // the AND keep ordinary pixels and blacken the key pixels.
    const COLORREF old_text = image_dc.SetTextColor(kWhite);
    image_dc.SetBkColor(kBlack);
    image_dc.BitBlt(0, 0, w, h, &mask_dc, 0, 0, SRCAND);
    image_dc.SetTextColor(old_text);
    image_dc.SetBkColor(old_bk);
    image_dc.SelectObject(old_image);
    mask_dc.SelectObject(old_mask);
    return true;
}

// Loads bitmap id into bm (and its mask when transparent).
bool load_picture(CBitmap& bm, CBitmap& mask, UINT id, bool transparent, COLORREF key, int kx,
                  int ky)
{
    bm.DeleteObject();
    mask.DeleteObject();
    if (!bm.LoadBitmap(id))
        return false;
    // A picture without its mask is not kept: drawn with a key colour still in it, it would show
    // as a solid box.
    if (transparent && !build_mask(bm, mask, key, kx, ky)) {
        bm.DeleteObject();
        return false;
    }
    return true;
}

// Loads a normal picture and, unless active_id is 0, an active one, each with
// its mask when transparent. False when either fails to load (the caller then
// unloads the pair); *has_active tells whether an active picture is there.
bool load_pair(CBitmap& normal, CBitmap& normal_mask, CBitmap& active, CBitmap& active_mask,
               UINT normal_id, UINT active_id, bool transparent, COLORREF key, int kx, int ky,
               bool* has_active)
{
    *has_active = false;
    if (!load_picture(normal, normal_mask, normal_id, transparent, key, kx, ky))
        return false;
    // An active picture from an earlier load is released, so it cannot be paired with the new
    // normal one.
    if (active_id == 0) {
        active.DeleteObject();
        active_mask.DeleteObject();
        return true;
    }
    if (!load_picture(active, active_mask, active_id, transparent, key, kx, ky))
        return false;
    *has_active = true;
    return true;
}

} // namespace

OwnWindowServices::OwnWindowServices(CWnd& wnd) : wnd_(wnd) {}
void OwnWindowServices::Invalidate()
{
    wnd_.Invalidate();
}
void OwnWindowServices::SetCapture()
{
    wnd_.SetCapture();
}
void OwnWindowServices::ReleaseCapture()
{
    ::ReleaseCapture();
}
void OwnWindowServices::SetFocus()
{
    wnd_.SetFocus();
}
bool OwnWindowServices::IsTabKeyDown()
{
    // GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the
    // value negative.
    return GetKeyState(VK_TAB) < 0;
}
int OwnWindowServices::ControlId()
{
    return wnd_.GetDlgCtrlID();
}
// Posted, not sent: the handler goes on before the parent reacts, so the parent may read a message
// after the position has moved again. Without a parent the message is dropped.
void OwnWindowServices::PostToParent(UINT msg, WPARAM wp, LPARAM lp)
{
    if (CWnd* parent = wnd_.GetParent())
        parent->PostMessage(msg, wp, lp);
}
// The position arguments are ignored because of SWP_NOMOVE. The client area is read back after the
// resize, as a border would make it smaller than the size asked for.
CRect OwnWindowServices::ResizeTo(int width, int height)
{
    wnd_.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    return ClientRect();
}
CRect OwnWindowServices::ClientRect()
{
    CRect r;
    wnd_.GetClientRect(&r);
    return r;
}
// CWnd::Default handles the message now being dispatched with its original parameters, so this
// makes sense only inside a message handler.
LRESULT OwnWindowServices::DefaultProcessing()
{
    return wnd_.Default();
}

// WM_MOUSELEAVE is mapped through the generic ON_MESSAGE, hence the raw WPARAM and LPARAM in
// OnMouseLeave and the result it returns itself.
BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CBitmapSlider::CBitmapSlider() : own_window_(std::make_unique<OwnWindowServices>(*this)) {}

CBitmapSlider::~CBitmapSlider()
{
    DeleteAllBitmaps();
}

SliderWindowServices& CBitmapSlider::Services()
{
    return services_ ? *services_ : *own_window_;
}

// nullptr goes back to the control's own window. The pointer is only stored, so the object must
// outlive its use here.
void CBitmapSlider::UseWindowServices(SliderWindowServices* services)
{
    services_ = services;
}

// ---- range and position --------------------------------------------------

int32_t CBitmapSlider::ClampToRange(int64_t value) const
{
    // The value comes in as 64 bits so that a caller can add a step to a position near the end of
    // int without overflow; the result fits again because both bounds do.
    int64_t lo = range_min.load();
    int64_t hi = range_max.load();
    if (lo > hi) // only while another thread is between its two stores
        std::swap(lo, hi);
    if (value > hi)
        value = hi;
    if (value < lo)
        value = lo;
    return static_cast<int32_t>(value);
}

void CBitmapSlider::SetRange(int min, int max, BOOL redraw)
{
    if (min > max)
        std::swap(min, max);
    range_min.store(min);
    range_max.store(max);
    // A position outside the new range would be drawn off the track and
    // reported back to the engine; bring it in.
    const int32_t old = pos.load();
    // With position 80 in 0..100, a new range 0..50 moves it to 50. That change is repainted even
    // when redraw is FALSE, but the parent gets no message.
    const int32_t now = ClampToRange(old);
    pos.store(now);
    if (redraw || now != old)
        Services().Invalidate();
}

// A negative value means that mark is not set. Positions outside the range are stored as they are;
// PosToPixel clamps them when drawing.
void CBitmapSlider::SetMarks(int in, int out)
{
    mark_in = in;
    mark_out = out;
    Services().Invalidate();
}

void CBitmapSlider::DrawMarks(CDC& dc)
{
    if (mark_in < 0 && mark_out < 0)
        return;
    const int bottom = track_height - margin_bottom;
    const int top = margin_top;
    if (bottom <= top)
        return;
    // The band takes the lowest quarter of the height, at least 2 rows: 7 of 30. It needs both
    // marks in order, and is filled first so that the two marks lie over its ends.
    const int band = std::max(2, (bottom - top) / 4);
    if (mark_in >= 0 && mark_out > mark_in) {
        const int x0 = PosToPixel(mark_in), x1 = PosToPixel(mark_out);
        dc.FillSolidRect(x0, bottom - band, std::max(1, x1 - x0), band, RGB(240, 160, 0));
    }
    if (mark_in >= 0)
        dc.FillSolidRect(PosToPixel(mark_in) - 1, top, 3, bottom - top, RGB(0, 170, 60));
    if (mark_out >= 0)
        dc.FillSolidRect(PosToPixel(mark_out) - 1, top, 3, bottom - top, RGB(220, 30, 30));
}

// Meant for the program's side: it repaints but posts nothing. The handlers for mouse and keys
// call Notify themselves.
void CBitmapSlider::SetPos(int position)
{
    pos.store(ClampToRange(position));
    Services().Invalidate();
}

int CBitmapSlider::GetPos() const
{
    // Clamped on reading too, since another thread may have stored a new range but not yet the
    // position that fits it.
    return ClampToRange(pos.load());
}

// ---- geometry --------------------------------------------------------------

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom)
{
    // Only stored; a caller that changes margins on a visible control has to get it repainted.
    margin_left = left;
    margin_top = top;
    margin_right = right;
    margin_bottom = bottom;
}

void CBitmapSlider::EnableFocusRect(BOOL draw, BOOL redraw)
{
    draw_focus_rect = draw != FALSE;
    if (redraw)
        Services().Invalidate();
}

BOOL CBitmapSlider::SetTrackSize(int width, int height)
{
    // Neither resizes nor repaints the window; the size reaches it through the next successful
    // LoadChannelBitmaps.
    track_width = width;
    track_height = height;
    return TRUE;
}

int64_t CBitmapSlider::ThumbTravel() const
{
    // The distance the thumb can move: a width of 200 with margins of 5 and a thumb of 10 leaves
    // 180. It is zero or negative in a control too narrow, which both conversions test before
    // dividing.
    return static_cast<int64_t>(track_width) - margin_left - margin_right - thumb_width;
}

// Returns the centre of the thumb, not its left edge. With a travel of 180, a left margin of 5, a
// thumb of 10 and the range 0..100, position 50 gives 5 + 90 + 5 = 100. The 64-bit bounds keep hi
// - lo from overflowing on a full int range, and the double keeps the product from doing so.
int CBitmapSlider::PosToPixel(int position) const
{
    const int64_t lo = range_min.load(), hi = range_max.load();
    const int64_t track = ThumbTravel();
    int64_t t = 0;
    // An empty range or a control too narrow for the thumb leaves the thumb
    // at the left end instead of dividing by zero.
    if (hi > lo && track > 0) {
        const int64_t p = ClampToRange(position);
        t = static_cast<int64_t>(static_cast<double>(p - lo) / static_cast<double>(hi - lo) *
                                 static_cast<double>(track));
    }
    return static_cast<int>(margin_left + t + thumb_width / 2);
}

// The reverse of PosToPixel: with the same figures pixel 100 gives (100 - 5 - 5) / 180 * 100 = 50.
// Without a usable range or travel it returns the lower bound. Both directions cut off fractions,
// so going there and back need not return the same position.
int CBitmapSlider::PixelToPos(int x) const
{
    const int64_t lo = range_min.load(), hi = range_max.load();
    const int64_t track = ThumbTravel();
    if (hi <= lo || track <= 0)
        return static_cast<int>(lo < hi ? lo : hi);
    const double v = static_cast<double>(static_cast<int64_t>(x) - thumb_width / 2 - margin_left) /
                         static_cast<double>(track) * static_cast<double>(hi - lo) +
                     static_cast<double>(lo);
    // Clamped before the conversion: a pixel far off the track must not
    // become a number outside what an int holds.
    const double t = std::trunc(v);
    if (t <= static_cast<double>(lo))
        return static_cast<int>(lo);
    if (t >= static_cast<double>(hi))
        return static_cast<int>(hi);
    return static_cast<int>(t);
}

// ---- bitmaps ---------------------------------------------------------------

void CBitmapSlider::DeleteChannelBitmaps()
{
    channel.DeleteObject();
    channel_mask.DeleteObject();
    active_channel.DeleteObject();
    active_channel_mask.DeleteObject();
    channel_loaded = false;
    has_active_channel = false;
}

void CBitmapSlider::DeleteThumbBitmaps()
{
    thumb.DeleteObject();
    thumb_mask.DeleteObject();
    active_thumb.DeleteObject();
    active_thumb_mask.DeleteObject();
    thumb_bg.DeleteObject();
    // -1 tells Paint that no background is saved; otherwise it would try to put back the picture
    // just deleted.
    thumb_bg_x = thumb_bg_y = -1;
    thumb_loaded = false;
    has_active_thumb = false;
}

void CBitmapSlider::DeleteAllBitmaps()
{
    DeleteChannelBitmaps();
    DeleteThumbBitmaps();
}

BOOL CBitmapSlider::LoadChannelBitmaps(UINT normal_id, UINT active_id, BOOL transparent,
                                       COLORREF key_colour, int kx, int ky)
{
    // Id 0 is a request to unload, so it counts as success.
    if (normal_id == 0) {
        DeleteChannelBitmaps();
        return TRUE;
    }
    // A failed load leaves the channel unloaded (never drawn from freed pictures).
    if (!load_pair(channel, channel_mask, active_channel, active_channel_mask, normal_id, active_id,
                   transparent, key_colour, kx, ky, &has_active_channel)) {
        DeleteChannelBitmaps();
        return FALSE;
    }
    client_rect = Services().ResizeTo(track_width, track_height);
    channel_transparent = transparent != FALSE;
    channel_loaded = true;
    return TRUE;
}

BOOL CBitmapSlider::LoadThumbBitmaps(UINT normal_id, UINT active_id, BOOL transparent,
                                     COLORREF key_colour, int kx, int ky)
{
    if (normal_id == 0) {
        DeleteThumbBitmaps();
        return TRUE;
    }
    if (!load_pair(thumb, thumb_mask, active_thumb, active_thumb_mask, normal_id, active_id,
                   transparent, key_colour, kx, ky, &has_active_thumb)) {
        DeleteThumbBitmaps();
        return FALSE;
    }
    // The normal picture sets the size for both; the active one is drawn into the same rectangle.
    // These values also feed ThumbTravel, so loading another thumb shifts the whole scale.
    thumb_width = thumb.Width();
    thumb_height = thumb.Height();
    // Without a channel nobody has resized the window to a chosen size, so the track takes the
    // window's.
    if (!channel_loaded) {
        client_rect = Services().ClientRect();
        track_width = client_rect.Width();
        track_height = client_rect.Height();
    }
    thumb_transparent = transparent != FALSE;
    thumb_loaded = true;
    return TRUE;
}

// ---- painting --------------------------------------------------------------

void CBitmapSlider::DrawPicture(CDC& dc, CBitmap& picture, CBitmap* mask, int x, int y, int w,
                                int h, int sx)
{
    // Also guards the remainder below against a width of zero.
    const int bw = picture.Width();
    if (w <= 0 || h <= 0 || bw <= 0)
        return;
    CDC picture_dc, mask_dc;
    picture_dc.CreateCompatibleDC(&dc);
    if (!picture_dc.SelectObject(&picture))
        return;
    if (mask && (!mask_dc.CreateCompatibleDC(&dc) || !mask_dc.SelectObject(mask)))
        return;
    // The mask must clear exactly the picture's own pixels: black for 0,
    // white (keep) for 1, whatever colours the target was left with.
    const COLORREF old_text = dc.SetTextColor(kBlack);
    const COLORREF old_bk = dc.SetBkColor(kWhite);
    // Unstretched; a control larger than the picture repeats it.
    const int bh = picture.Height();
    // The start column is wrapped into the picture, for negative values as well: with a width of
    // 10, 25 becomes 5 and -3 becomes 7.
    const int first_col = ((sx % bw) + bw) % bw;
    for (int row = y, rows_left = h; rows_left > 0;) {
        const int rows = std::min(rows_left, bh);
        for (int col = x, cols_left = w, src = first_col; cols_left > 0;) {
            // The first run may start inside the picture, later ones start at column 0. For 12
            // columns from column 5 of a picture 10 wide, the runs are 5 and 7.
            const int cols = std::min(cols_left, bw - src);
            if (mask) {
                // The AND clears the target where the picture has pixels and keeps it at key
                // pixels. The OR then adds the picture, whose key pixels build_mask turned black
                // and so change nothing. Swapping the two would erase the picture.
                dc.BitBlt(col, row, cols, rows, &mask_dc, src, 0, SRCAND);
                dc.BitBlt(col, row, cols, rows, &picture_dc, src, 0, SRCPAINT);
            } else {
                dc.BitBlt(col, row, cols, rows, &picture_dc, src, 0, SRCCOPY);
            }
            col += cols;
            cols_left -= cols;
            src = 0;
        }
        row += rows;
        rows_left -= rows;
    }
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_bk);
}

void CBitmapSlider::EnableDrawnLook(BOOL on)
{
    // Replaces only the thumb picture: a loaded channel is still painted under the rail, and the
    // loaded thumb's width still sets the geometry.
    drawn_look = on != FALSE;
    Services().Invalidate();
}

void CBitmapSlider::DrawnRailRows(int* top, int* height) const
{
    const int inner = track_height - margin_top - margin_bottom;
    // A third of the bar, at least 4 rows, so that it reads at any size.
    int h = std::max(4, inner / 3);
    if (hovering || dragging)
        h += 2;
    // The minimum and the hover growth may exceed a thin bar, so the height is cut back: 30 rows
    // give 10, or 12 while hot; 3 rows give 3.
    h = std::min(h, std::max(1, inner));
    *height = h;
    *top = margin_top + (inner - h) / 2;
}

void CBitmapSlider::DrawLook(CDC& dc, int position)
{
    const int left = margin_left, right = track_width - margin_right;
    const int top = margin_top, bottom = track_height - margin_bottom;
    if (right <= left || bottom <= top)
        return;
    const bool hot = hovering || dragging;
    int rail_top = 0, rail_h = 0;
    DrawnRailRows(&rail_top, &rail_h);
    // std::clamp needs left <= right, which the return above ensures.
    const int split = std::clamp(PosToPixel(position), left, right);
    dc.FillSolidRect(left, rail_top, split - left, rail_h, hot ? SLIDER_PLAYED_HOT : SLIDER_PLAYED);
    dc.FillSolidRect(split, rail_top, right - split, rail_h, SLIDER_RAIL);
    // No hover line during a drag, when the thumb itself follows the pointer.
    if (hovering && !dragging && hover_x >= left && hover_x < right)
        dc.FillSolidRect(hover_x - 1, top, 2, bottom - top, SLIDER_HOVER_MARK);
    // The thumb: the control's full height, its width from the thumb
    // picture (at least 8 pixels), with a dark edge against any background.
    const int tw = std::max(8, thumb_width);
    const int tx = split - tw / 2;
    // The edge colour fills the whole thumb and the face is laid over it one pixel in, which
    // leaves a frame. A thumb too small for a face stays edge colour.
    dc.FillSolidRect(tx, top, tw, bottom - top, SLIDER_THUMB_EDGE);
    if (tw > 2 && bottom - top > 2)
        dc.FillSolidRect(tx + 1, top + 1, tw - 2, bottom - top - 2,
                         hot ? SLIDER_THUMB_HOT : SLIDER_THUMB);
}

void CBitmapSlider::DrawFocus(CDC& dc)
{
    // DrawFocusRect works by XOR, so a second call with the same rectangle removes the frame. That
    // holds only while client_rect is unchanged between the two.
    dc.DrawFocusRect(client_rect);
}

// Layers go from back to front: old focus frame removed, channel, saved pixels of the old thumb,
// marks, thumb, new focus frame. All of it is drawn in memory first, so half-finished steps never
// show.
void CBitmapSlider::Paint(CDC& target)
{
    CMemoryDC mem(&target, &client_rect, channel_transparent);
    if (!mem.IsValid())
        return;
    const int p = GetPos(); // one reading for the whole picture

    // The old focus frame is only in the picture when it started from the
    // screen's pixels; otherwise XOR would draw a frame instead of erasing one.
    if (focus_rect_drawn && (channel_transparent || !channel_loaded)) {
        if (channel_transparent)
            DrawFocus(mem);
        focus_rect_drawn = false;
    }

    if (channel_loaded) {
        CBitmap* mask = channel_transparent ? &channel_mask : nullptr;
        if (has_active_channel) {
            // The split lies at the thumb's centre. The right part starts reading the picture at
            // column split, so its pattern stays in place while the thumb moves instead of sliding
            // along.
            const int split = PosToPixel(p);
            DrawPicture(mem, channel, mask, split, 0, track_width - split, track_height, split);
            DrawPicture(mem, active_channel, channel_transparent ? &active_channel_mask : nullptr,
                        0, 0, split, track_height, 0);
        } else {
            DrawPicture(mem, channel, mask, 0, 0, track_width, track_height, 0);
        }
    }

    // Puts back what the thumb covered in the last paint, before a new thumb is drawn. Resetting
    // the coordinates afterwards keeps the same pixels from being restored twice.
    if (thumb_bg_x != -1) {
        CDC bg_dc;
        bg_dc.CreateCompatibleDC(&mem);
        if (bg_dc.SelectObject(&thumb_bg))
            mem.BitBlt(thumb_bg_x, thumb_bg_y, thumb_bg.Width(), thumb_bg.Height(), &bg_dc, 0, 0,
                       SRCCOPY);
        thumb_bg_x = thumb_bg_y = -1;
    }

    DrawMarks(mem);

    if (drawn_look) {
        DrawLook(mem, p);
    } else if (thumb_loaded) {
        const bool active = has_active_thumb && dragging;
        CBitmap& picture = active ? active_thumb : thumb;
        CBitmap* mask = thumb_transparent ? (active ? &active_thumb_mask : &thumb_mask) : nullptr;
        const int tx = PosToPixel(p) - thumb_width / 2;
        const int ty = margin_top;
        // Saving is needed only when the channel does not repaint the thumb's old place by itself.
        // It must come before DrawPicture, or the copy would contain the thumb.
        if (channel_transparent || !channel_loaded) {
            // The bitmap is reused until the thumb size changes. It is created from mem because a
            // fresh memory DC holds a monochrome bitmap and would give a monochrome copy.
            if (thumb_bg.Width() != thumb_width || thumb_bg.Height() != thumb_height) {
                thumb_bg.DeleteObject();
                thumb_bg.CreateCompatibleBitmap(&mem, thumb_width, thumb_height);
            }
            CDC bg_dc;
            bg_dc.CreateCompatibleDC(&mem);
            if (bg_dc.SelectObject(&thumb_bg)) {
                bg_dc.BitBlt(0, 0, thumb_width, thumb_height, &mem, tx, ty, SRCCOPY);
                thumb_bg_x = tx;
                thumb_bg_y = ty;
            }
        }
        DrawPicture(mem, picture, mask, tx, ty, thumb_width, thumb_height, 0);
    }

    if (draw_focus_rect && has_focus) {
        DrawFocus(mem);
        // Tells the next Paint that there is a frame to remove.
        focus_rect_drawn = true;
    }
    // mem's destructor puts the finished picture on the target.
}

BOOL CBitmapSlider::OnEraseBkgnd(CDC* /*dc*/)
{
    return TRUE; // the paint covers everything; erasing would flicker
}

// ---- mouse -----------------------------------------------------------------

void CBitmapSlider::Notify(UINT msg)
{
    // The parent gets the control's id in WPARAM and the clamped position in LPARAM, for both the
    // moving and the moved message.
    Services().PostToParent(msg, static_cast<WPARAM>(Services().ControlId()),
                            static_cast<LPARAM>(GetPos()));
}

void CBitmapSlider::DragTo(int x)
{
    // xp is the wanted centre of the thumb, held between the centres of its two end places. 64
    // bits keep the subtraction from overflowing.
    int64_t xp = static_cast<int64_t>(x) - drag_offset;
    const int64_t lo = static_cast<int64_t>(margin_left) + thumb_width / 2;
    const int64_t hi = static_cast<int64_t>(track_width) - margin_right - thumb_width / 2;
    if (xp < lo)
        xp = lo;
    if (xp > hi)
        xp = hi;
    const int target = static_cast<int>(xp); // between two int-sized bounds
    // Pixels are compared, not positions, because many positions can share a pixel. With 0..1000
    // over a travel of 180, position 503 lies on the same pixel as 500; pressing the resting thumb
    // must not turn 503 into 500 or post a move.
    if (target != PosToPixel(GetPos())) {
        SetPos(PixelToPos(target));
        Notify(WM_SLIDER_MOVING);
    }
}

void CBitmapSlider::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    // The capture keeps moves and the release coming while the pointer is outside the control.
    Services().SetCapture();
    Services().SetFocus();
    dragging = true;
    // Grabbing the thumb keeps the grab point under the pointer; a press
    // beside it centres the thumb on the pointer.
    const int64_t off = static_cast<int64_t>(point.x) - PosToPixel(GetPos());
    // With the centre at 100 and a thumb of 10, a press at 103 stores 3, so DragTo asks for 100
    // and nothing moves. A press at 140 is beside the thumb, stores 0 and brings the centre to
    // 140.
    drag_offset = std::llabs(off) > thumb_width / 2 ? 0 : static_cast<int32_t>(off);
    DragTo(point.x);
    Services().Invalidate();
    Services().DefaultProcessing();
}

void CBitmapSlider::OnMouseMove(UINT /*flags*/, CPoint point)
{
    // Without a drag the parent learns the position under the pointer, while pos stays as it is.
    if (dragging)
        DragTo(point.x);
    else
        Services().PostToParent(WM_SLIDER_HOVER, static_cast<WPARAM>(Services().ControlId()),
                                static_cast<LPARAM>(PixelToPos(point.x)));
    // Tested by hand, since during a captured drag the pointer may be outside.
    const bool inside =
        point.x >= 0 && point.x < track_width && point.y >= 0 && point.y < track_height;
    // Repaints only when the pointer came in, went out or changed column, and only for the drawn
    // look, the one that shows hovering.
    if (inside != hovering || (inside && point.x != hover_x)) {
        hovering = inside;
        hover_x = inside ? point.x : -1;
        if (drawn_look)
            Services().Invalidate();
    }
    Services().DefaultProcessing();
}

LRESULT CBitmapSlider::OnMouseLeave(WPARAM, LPARAM)
{
    // Without this the hover line would stay where the pointer was last seen.
    if (hovering) {
        hovering = false;
        hover_x = -1;
        if (drawn_look)
            Services().Invalidate();
    }
    return 0;
}

void CBitmapSlider::OnLButtonUp(UINT /*flags*/, CPoint /*point*/)
{
    Services().ReleaseCapture();
    // Cleared before the repaint is asked for, so the thumb is drawn in its resting look again.
    dragging = false;
    Services().Invalidate();
    // Posted even when the drag changed nothing, so the parent can rely on it as the end of a
    // press.
    Notify(WM_SLIDER_MOVED);
    Services().DefaultProcessing();
}

// ---- keyboard and focus ----------------------------------------------------

UINT CBitmapSlider::OnGetDlgCode()
{
    // With Tab down the default answer stands, which lets a dialog move the focus on. Otherwise
    // the arrow keys are claimed; a dialog would use them for navigation and OnKeyDown would not
    // see them.
    if (Services().IsTabKeyDown())
        return static_cast<UINT>(Services().DefaultProcessing());
    return DLGC_WANTARROWS;
}

void CBitmapSlider::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    // 64 bits, because a step from a position near the end of int would overflow. At 95 in 0..100
    // a page of 10 gives 105, which is clamped to 100.
    const int64_t p = GetPos();
    int64_t target = 0;
    bool handled = true;
    switch (key) {
    case VK_PRIOR:
        target = p - page_size;
        break;
    case VK_NEXT:
        target = p + page_size;
        break;
    case VK_END:
        target = range_max.load();
        break;
    case VK_HOME:
        target = range_min.load();
        break;
    case VK_LEFT:
    case VK_UP:
        target = p - 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        target = p + 1;
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        // A key press is a finished move, so it posts WM_SLIDER_MOVED at once and no
        // WM_SLIDER_MOVING. It does so even at the end of the range, where the position stays the
        // same.
        pos.store(ClampToRange(target));
        Services().Invalidate();
        Notify(WM_SLIDER_MOVED);
    }
    Services().DefaultProcessing();
}

void CBitmapSlider::OnSetFocus(CWnd* /*old_focus*/)
{
    Services().DefaultProcessing();
    // Paint reads this flag; the repaint after it draws the frame, and the one in OnKillFocus
    // leaves it out.
    has_focus = true;
    Services().Invalidate();
}

void CBitmapSlider::OnKillFocus(CWnd* /*new_focus*/)
{
    Services().DefaultProcessing();
    has_focus = false;
    Services().Invalidate();
}

void CBitmapSlider::OnDestroy()
{
    // Also clears the loaded flags, so a later Paint would find no pictures to draw.
    DeleteAllBitmaps();
    Services().DefaultProcessing();
}

void CBitmapSlider::OnPaint()
{
    // CPaintDC marks the invalid area as painted when it goes; without it Windows would keep
    // sending WM_PAINT. Paint itself takes any CDC, so it does not depend on this message.
    CPaintDC dc(this);
    Paint(dc);
}
