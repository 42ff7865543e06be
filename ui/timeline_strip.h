// CTimelineStrip: the drive over time in a strip beside the seek bar: the
// speed as a filled band, the height as a line over it, the G-force in the
// lower third where there is a sensor, GPS gaps shaded, the marks (braking,
// acceleration, impacts, speed over the limit, locked clips) as ticks along
// the top edge, and the picture's position as a cursor.
//
// The series are summed up per pixel column once, when the data or the size
// changes, and drawn into a picture of their own; a paint copies that
// picture and draws the cursor, so a moving cursor costs the same for a
// ten-hour trip as for a minute.
//
// Reports to its parent by posted messages (wParam: control id, lParam:
// milliseconds on the strip's clock):
//   WM_TIMELINE_SEEK on a press and while dragged with the left button,
//   WM_TIMELINE_RELEASE when that button is let go (where it was let go),
//   WM_TIMELINE_HOVER as the pointer moves over it without a button.
// Threads: a window-thread control; SetCursor may be called from any thread.
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "bitmap_slider.h"
#include "gps/series_columns.h"
#include "gps/track_events.h"
#include "platform/gdi/dc.h"
#include "platform/wnd.h"

constexpr UINT WM_TIMELINE_SEEK = WM_USER + 9427;
constexpr UINT WM_TIMELINE_HOVER = WM_USER + 9428;
constexpr UINT WM_TIMELINE_RELEASE = WM_USER + 9429;

// What the strip shows; times in seconds on one clock (a clip's picture time,
// or a trip's time from its first clip's start).
struct TimelineData {
    double begin_s = 0;
    double end_s = 0;
    std::vector<SeriesSample> speed_mps;
    std::vector<SeriesSample> height_m;
    std::vector<SeriesSample> g; // horizontal G-force, g
    std::vector<TrackEvent> events;
};

// The values nearest to a moment (within 2 s), for the hover text.
struct TimelineValues {
    bool has_speed = false, has_height = false, has_g = false;
    float speed_mps = 0, height_m = 0, g = 0;
};

// The strip's colours, for the tests that read its pixels.
constexpr COLORREF kTimelineBackground = RGB(34, 34, 34);
constexpr COLORREF kTimelineGap = RGB(78, 78, 78);
constexpr COLORREF kTimelineSpeed = RGB(52, 120, 200);
constexpr COLORREF kTimelineHeight = RGB(120, 200, 90);
constexpr COLORREF kTimelineG = RGB(240, 150, 40);
constexpr COLORREF kTimelineCursor = RGB(255, 255, 255);
COLORREF TimelineMarkColour(TrackEventKind kind);

class CTimelineStrip : public CStatic
{
  public:
    CTimelineStrip();
    ~CTimelineStrip() override;

    // -- window thread --
    // Takes the data; the summaries are made at the next paint.
    void SetData(TimelineData data);
    const TimelineData& Data() const { return data_; }
    bool HasData() const { return data_.end_s > data_.begin_s; }
    TimelineValues ValuesAt(double time_s) const;

    // The export's marks on the strip's clock, seconds (negative: none);
    // drawn as the seek bar draws them. Repaints.
    void SetExportMarks(double in_s, double out_s);

    // -- any thread -- The picture's position; repaints.
    void SetCursor(double time_s);
    double Cursor() const { return cursor_s_.load(); }

    // Time <-> pixel column with the current client area.
    double TimeAtX(int x) const;
    int XOfTime(double time_s) const;

    // Draws the whole control into target (window thread).
    void Paint(CDC& target);

    // Test seam, as the seek bar's (only Invalidate, SetCapture,
    // ReleaseCapture, ControlId, PostToParent, ClientRect and
    // DefaultProcessing are used: the strip never takes the focus, so the
    // keys stay where they were).
    void UseWindowServices(SliderWindowServices* services) { services_ = services; }

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    SliderWindowServices& Services();
    void Post(UINT msg, double time_s);
    // Draws the series and marks into background_ at the client's size.
    void DrawBackground(CDC& like, const CRect& area);

    std::atomic<double> cursor_s_{0}; // any thread writes, the window thread draws

    // Window thread.
    TimelineData data_;
    bool dirty_ = true; // background_ no longer matches data_ or the size
    CRect drawn_for_;   // the client area background_ was drawn for
    CBitmap background_;
    bool dragging_ = false;
    double mark_in_s_ = -1, mark_out_s_ = -1;

    SliderWindowServices* services_ = nullptr; // null: own_window_
    std::unique_ptr<SliderWindowServices> own_window_;
};
