// CBitmapSlider: a horizontal slider drawn entirely from bitmaps (the seek
// bar). A channel in a normal and an active picture, split at the position:
// active to the left, normal to the right; a thumb in a normal picture and an
// active one shown while dragged; either may be drawn through a mask. Reports
// to its parent by posted messages (wParam: control id, lParam: position):
//   WM_SLIDER_MOVING while the thumb is dragged and the position changes,
//   WM_SLIDER_MOVED when the left button is released and after each handled key,
//   WM_SLIDER_HOVER while the pointer moves over it without a drag (the
//   position under the pointer).
//
// Threads: a window-thread control. SetRange, SetPos and GetPos may also be
// called from any thread: the range and position are atomic words and the
// repaint request is marshalled by the window layer.
// Units: positions in the caller's units (the seek bar: milliseconds);
// geometry in pixels of the control's client area.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/gdi/dc.h"
#include "platform/wnd.h"

constexpr UINT WM_SLIDER_MOVING = WM_USER + 9425; // 0x28D1
constexpr UINT WM_SLIDER_MOVED = WM_USER + 9426;  // 0x28D2
static_assert(WM_SLIDER_MOVING == 0x28D1 && WM_SLIDER_MOVED == 0x28D2, "message numbers");
constexpr UINT WM_SLIDER_HOVER = WM_USER + 92;

// The seek bar's drawn look (EnableDrawnLook): a rail across the travel, the
// played part to the left of the thumb in its own colour, a thumb as tall as
// the control, and, while the pointer is over the bar, a brighter thumb, a
// thicker rail and a mark at the pointer.
constexpr COLORREF SLIDER_RAIL = RGB(110, 110, 110);
constexpr COLORREF SLIDER_PLAYED = RGB(30, 136, 229);
constexpr COLORREF SLIDER_PLAYED_HOT = RGB(66, 165, 245);
constexpr COLORREF SLIDER_THUMB = RGB(236, 236, 236);
constexpr COLORREF SLIDER_THUMB_HOT = RGB(255, 213, 79);
constexpr COLORREF SLIDER_THUMB_EDGE = RGB(20, 20, 20);
constexpr COLORREF SLIDER_HOVER_MARK = RGB(255, 255, 255);

// Key colour meaning "the colour of the bitmap's own pixel at (key x, key y)".
constexpr COLORREF SLIDER_KEY_FROM_PIXEL = 0xFF000000;

// The window services the slider uses. By default they act on the slider's own
// window; a test installs its own to run the control without a display.
class SliderWindowServices
{
  public:
    virtual ~SliderWindowServices() = default;
    virtual void Invalidate() = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetFocus() = 0;
    virtual bool IsTabKeyDown() = 0;
    virtual int ControlId() = 0;
    virtual void PostToParent(UINT msg, WPARAM wp, LPARAM lp) = 0;
    // Resizes the window to width x height without moving it or changing its
    // order; returns the new client rectangle.
    virtual CRect ResizeTo(int width, int height) = 0;
    virtual CRect ClientRect() = 0;
    // Default processing of the message being handled; its result.
    virtual LRESULT DefaultProcessing() = 0;
};

// The services of a control's own window (the default of the seek bar and of
// the controls that share its seam).
class OwnWindowServices : public SliderWindowServices
{
  public:
    explicit OwnWindowServices(CWnd& wnd);
    void Invalidate() override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void SetFocus() override;
    bool IsTabKeyDown() override;
    int ControlId() override;
    void PostToParent(UINT msg, WPARAM wp, LPARAM lp) override;
    CRect ResizeTo(int width, int height) override;
    CRect ClientRect() override;
    LRESULT DefaultProcessing() override;

  private:
    CWnd& wnd_;
};

class CBitmapSlider : public CStatic
{
  public:
    CBitmapSlider();
    ~CBitmapSlider() override;

    // -- any thread --
    // Stores the range (a min above max is taken as max..min) and brings the
    // position into it; repaints when redraw is set.
    void SetRange(int min, int max, BOOL redraw = FALSE);
    int GetRangeMin() const { return range_min.load(); }
    int GetRangeMax() const { return range_max.load(); }
    // Stores position clamped into the range; always repaints.
    void SetPos(int position);
    // The position, always within the current range.
    int GetPos() const;

    // -- window thread --
    void SetPageSize(int size) { page_size = size; }
    int GetPageSize() const { return page_size; }
    void SetMargin(int left, int top, int right, int bottom);
    void EnableFocusRect(BOOL draw = TRUE, BOOL redraw = FALSE);
    // The start and end marks of a span (positions, -1 for none), drawn as
    // ticks on the channel with a band between them. Repaints.
    void SetMarks(int in, int out);
    int GetMarkIn() const { return mark_in; }
    int GetMarkOut() const { return mark_out; }
    // The control's drawing size in pixels; TRUE.
    BOOL SetTrackSize(int width, int height);
    // Loads the channel pictures by resource id (normal 0 unloads them; active
    // 0: no active picture). transparent: draw through a mask whose key is
    // key_colour, or the bitmap's pixel (kx, ky) for SLIDER_KEY_FROM_PIXEL.
    // Then sizes the window to the track size. FALSE when a bitmap is missing.
    BOOL LoadChannelBitmaps(UINT normal_id, UINT active_id = 0, BOOL transparent = FALSE,
                            COLORREF key_colour = SLIDER_KEY_FROM_PIXEL, int kx = 0, int ky = 0);
    // The same for the thumb; its size comes from the normal picture.
    BOOL LoadThumbBitmaps(UINT normal_id, UINT active_id = 0, BOOL transparent = FALSE,
                          COLORREF key_colour = SLIDER_KEY_FROM_PIXEL, int kx = 0, int ky = 0);

    // Draws the drawn look over the channel pictures instead of the thumb
    // pictures (which still give the thumb's width to the geometry).
    void EnableDrawnLook(BOOL on = TRUE);
    bool HasDrawnLook() const { return drawn_look; }
    // The pointer is over the control (hover_x: its pixel), or not.
    bool IsHovering() const { return hovering; }
    int GetHoverX() const { return hover_x; }
    // The rail's rows of the drawn look, top and height, for the current
    // size (thicker while hovered or dragged).
    void DrawnRailRows(int* top, int* height) const;

    // Position <-> centre pixel of the thumb, with the current geometry.
    int PosToPixel(int position) const;
    int PixelToPos(int x) const;

    // Draws the whole control into target (over the client rectangle, through
    // an off-screen context): what WM_PAINT does with the window's paint
    // context. Window thread.
    void Paint(CDC& target);
    // The marks' ticks and band, over the channel. Window thread.
    void DrawMarks(CDC& dc);

    // Test seam: route window services elsewhere (null: the slider's own
    // window). Not owned; must outlive its use. Window thread, before input.
    void UseWindowServices(SliderWindowServices* services);

    bool IsDragging() const { return dragging; }
    bool HasFocus() const { return has_focus; }
    const CRect& GetClientArea() const { return client_rect; }
    int GetThumbWidth() const { return thumb_width; }

    // Message handlers (window thread); public so that the control can be
    // driven without a window.
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* old_focus);
    afx_msg void OnKillFocus(CWnd* new_focus);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnMouseLeave(WPARAM wp, LPARAM lp);

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    SliderWindowServices& Services();
    void DeleteChannelBitmaps();
    void DeleteThumbBitmaps();
    void DeleteAllBitmaps();
    // Clamps into the range; the range read once so both bounds match.
    int32_t ClampToRange(int64_t value) const;
    // Pixels the thumb's centre can travel between the margins (0 or less
    // when the control is too narrow for the thumb).
    int64_t ThumbTravel() const;
    void DragTo(int x);
    void Notify(UINT msg);
    void DrawFocus(CDC& dc);
    void DrawLook(CDC& dc, int position);
    // Draws picture (through mask when given) at x, y, w x h from source
    // column sx, row 0; repeats the picture where the area is larger.
    void DrawPicture(CDC& dc, CBitmap& picture, CBitmap* mask, int x, int y, int w, int h, int sx);

    // Atomic: written by any thread (the engine through the dialog), read by
    // the window thread; the later write wins.
    std::atomic<int32_t> range_max{100};
    std::atomic<int32_t> range_min{0};
    std::atomic<int32_t> pos{0};

    // Owned by the window thread.
    int32_t page_size = 20;
    CRect client_rect;
    int32_t track_width = 0, track_height = 0;
    int32_t thumb_width = 0, thumb_height = 0;
    int32_t margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
    int32_t thumb_bg_x = -1, thumb_bg_y = -1;
    int32_t drag_offset = 0;
    int32_t mark_in = -1, mark_out = -1;
    bool has_active_channel = false, has_active_thumb = false;
    bool channel_transparent = false, thumb_transparent = false;
    bool thumb_loaded = false, channel_loaded = false;
    bool dragging = false;
    bool has_focus = false;
    bool focus_rect_drawn = false;
    bool draw_focus_rect = true;
    bool drawn_look = false;
    bool hovering = false;
    int32_t hover_x = -1;

    // The nine pictures, owned by the slider; freed when the window is
    // destroyed (and by the destructor).
    CBitmap channel, channel_mask, active_channel, active_channel_mask;
    CBitmap thumb, thumb_mask, active_thumb, active_thumb_mask;
    CBitmap thumb_bg;

    SliderWindowServices* services_ = nullptr; // null: own_window_
    std::unique_ptr<SliderWindowServices> own_window_;
};
