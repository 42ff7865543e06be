/*
 * Draws the timeline strip and reports the pointer on it to the parent. SetData only stores the
 * data and sets dirty_; the next Paint has DrawBackground render the series and marks into
 * background_, then copies that picture and lays the export marks and cursor over it. The mouse
 * handlers turn a column into a time with TimeAtX and post it, leaving the parent to move the
 * cursor through SetCursor. Window access goes through Services(), apart from the paint DC made in
 * OnPaint.
 */
#include "timeline_strip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gps/track_rules.h"
#include "memory_dc.h"
#include "platform/paint_dc.h"

namespace
{

// The lower third holds the G-force when there is a sensor.
constexpr int kMarkHeight = 4;
constexpr double kValueReachS = 2.0;
// A full scale never below these, so a parked car is not drawn as a full band.
constexpr float kMinSpeedScale = 10.0f; // m/s
constexpr float kMinGScale = 0.5f;      // g

// The sample nearest to t within kValueReachS; null when none is.
const SeriesSample* nearest(const std::vector<SeriesSample>& s, double t)
{
    // The binary search needs the series in ascending time order. It finds the first sample at or
    // after t; the nearest is that one or the one just before it.
    auto it = std::lower_bound(s.begin(), s.end(), t,
                               [](const SeriesSample& a, double time) { return a.time_s < time; });
    const SeriesSample* best = nullptr;
    if (it != s.end())
        best = &*it;
    if (it != s.begin()) {
        const SeriesSample* before = &*(it - 1);
        // On a tie the later sample wins: with samples at 10 and 12 s, t = 11 takes the one at 12.
        if (!best || t - before->time_s < best->time_s - t)
            best = before;
    }
    if (best && std::fabs(best->time_s - t) <= kValueReachS)
        return best;
    return nullptr;
}

// Row of value v in a band from top to bottom (bottom is 0, top is scale).
int row_of(float v, float scale, int top, int bottom)
{
    // Values outside 0 to scale are held at the band's edges, so nothing is drawn beyond it.
    const double f = scale > 0 ? std::clamp(static_cast<double>(v) / scale, 0.0, 1.0) : 0.0;
    // Rows grow downwards, so a larger value gives a smaller row: half scale in a band from 5 to
    // 29 is row 17.
    return bottom - static_cast<int>(std::lround(f * (bottom - top)));
}

// Fills both end rows as well, so equal rows still give one pixel. The ends may come in either
// order; the height passes its lower value, the larger row, first.
void fill_column(CDC& dc, int x, int y0, int y1, COLORREF colour)
{
    if (y1 < y0)
        std::swap(y0, y1);
    dc.FillSolidRect(x, y0, 1, y1 - y0 + 1, colour);
}

} // namespace

COLORREF TimelineMarkColour(TrackEventKind kind)
{
    switch (kind) {
    case TrackEventKind::kHardBraking:
        return RGB(230, 40, 40);
    case TrackEventKind::kHardAcceleration:
        return RGB(60, 220, 60);
    case TrackEventKind::kImpact:
        return RGB(255, 230, 0);
    case TrackEventKind::kOverSpeed:
        return RGB(220, 60, 220);
    case TrackEventKind::kLockedClip:
        break;
    }
    return RGB(240, 240, 240);
}

BEGIN_MESSAGE_MAP(CTimelineStrip, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CTimelineStrip::CTimelineStrip() : own_window_(std::make_unique<OwnWindowServices>(*this)) {}
CTimelineStrip::~CTimelineStrip() = default;

// services_ is borrowed and must outlive its use here; own_window_ is the fallback that this
// control owns.
SliderWindowServices& CTimelineStrip::Services()
{
    return services_ ? *services_ : *own_window_;
}

void CTimelineStrip::SetData(TimelineData data)
{
    data_ = std::move(data);
    dirty_ = true;
    Services().Invalidate();
}

void CTimelineStrip::SetCursor(double time_s)
{
    // A NaN or infinite time is ignored and the last position stays.
    if (!std::isfinite(time_s))
        return;
    // Stored before the repaint is requested, so that paint finds the new position. dirty_ is left
    // alone: the cursor is not part of background_.
    cursor_s_.store(time_s);
    Services().Invalidate();
}

// Each series is searched on its own, so the three values may come from different moments, and one
// can be absent while the others are present.
TimelineValues CTimelineStrip::ValuesAt(double time_s) const
{
    TimelineValues v;
    if (const SeriesSample* s = nearest(data_.speed_mps, time_s)) {
        v.has_speed = true;
        v.speed_mps = s->value;
    }
    if (const SeriesSample* s = nearest(data_.height_m, time_s)) {
        v.has_height = true;
        v.height_m = s->value;
    }
    if (const SeriesSample* s = nearest(data_.g, time_s)) {
        v.has_g = true;
        v.g = s->value;
    }
    return v;
}

double CTimelineStrip::TimeAtX(int x) const
{
    const CRect r = const_cast<CTimelineStrip*>(this)->Services().ClientRect();
    const int w = r.Width();
    if (w < 1)
        return data_.begin_s;
    // While the mouse is captured x may lie outside the strip; it then counts as the first or last
    // column.
    const int col = std::clamp(x - r.left, 0, w - 1);
    // The middle of the column, so a click lands where its pixel shows.
    return std::clamp(data_.begin_s + (data_.end_s - data_.begin_s) * (col + 0.5) / w,
                      data_.begin_s, data_.end_s);
}

int CTimelineStrip::XOfTime(double time_s) const
{
    const CRect r = const_cast<CTimelineStrip*>(this)->Services().ClientRect();
    const int w = r.Width();
    const int col = series_column_of(time_s, data_.begin_s, data_.end_s, w);
    // Times off the strip land on its edge columns, so a caller that must not draw them has to
    // check the range first. The inner max keeps the clamp's bounds valid at zero width.
    return r.left + std::clamp(col, 0, std::max(0, w - 1));
}

void CTimelineStrip::DrawBackground(CDC& like, const CRect& area)
{
    const int w = area.Width(), h = area.Height();
    // The old bitmap must go before a new one can be created in the same object. If creation
    // fails, background_ stays empty and Paint skips the copy.
    background_.DeleteObject();
    if (w < 1 || h < 1 || !background_.CreateCompatibleBitmap(&like, w, h))
        return;
    CDC dc;
    // The bitmap above is made compatible with `like`, not with this DC: a fresh memory DC holds a
    // monochrome bitmap and would yield another.
    dc.CreateCompatibleDC(&like);
    CBitmap* old = dc.SelectObject(&background_);
    if (!old)
        return;
    dc.FillSolidRect(0, 0, w, h, kTimelineBackground);
    if (!HasData()) {
        dc.SelectObject(old);
        return;
    }
    const bool has_g = !data_.g.empty();
    const int top = kMarkHeight + 1;
    // At a height of 44 with G-force, top is 5, the speed band ends at row 29 and the G band runs
    // from 31 to 43. Without G-force the speed band reaches row 43.
    const int speed_bottom = has_g ? top + (h - top) * 2 / 3 - 2 : h - 1;
    const int g_top = speed_bottom + 2;

    // A column between two fixes of one piece of the trace is no gap, however
    // narrow the columns: it takes the line between them.
    const double step = static_cast<double>(kTraceGapUs) / 1e6;
    auto speed = series_columns(data_.speed_mps.data(), data_.speed_mps.size(), data_.begin_s,
                                data_.end_s, w);
    series_columns_bridge(data_.speed_mps.data(), data_.speed_mps.size(), data_.begin_s,
                          data_.end_s, step, &speed);
    auto height =
        series_columns(data_.height_m.data(), data_.height_m.size(), data_.begin_s, data_.end_s, w);
    series_columns_bridge(data_.height_m.data(), data_.height_m.size(), data_.begin_s, data_.end_s,
                          step, &height);
    float lo = 0, hi = 0;
    float speed_scale = kMinSpeedScale;
    if (series_columns_range(speed, &lo, &hi))
        speed_scale = std::max(hi, kMinSpeedScale);
    float h_lo = 0, h_hi = 0;
    const bool any_height = series_columns_range(height, &h_lo, &h_hi);
    // At least 10 m, which avoids a division by zero on level ground and keeps small wobbles
    // small: heights from 540 to 543 m use only the lowest three tenths of the band.
    const float h_span = std::max(h_hi - h_lo, 10.0f);

    // A column without a fix inside a drive that has fixes is a gap.
    const bool any_speed = !data_.speed_mps.empty();
    for (int x = 0; x < w; x++) {
        const SeriesColumn& s = speed[static_cast<size_t>(x)];
        if (!s.has_data) {
            // A clip with no speed at all keeps the plain background instead of showing one long
            // gap.
            if (any_speed)
                dc.FillSolidRect(x, top, 1, speed_bottom - top + 1, kTimelineGap);
            continue;
        }
        // Uses the column's highest speed, so a short peak stays visible when many samples share
        // one pixel.
        fill_column(dc, x, row_of(s.highest, speed_scale, top, speed_bottom), speed_bottom,
                    kTimelineSpeed);
    }
    // Drawn after the speed so that it lies on top. Each column is filled from its lowest to its
    // highest value only, which makes a line rather than a band.
    if (any_height) {
        for (int x = 0; x < w; x++) {
            const SeriesColumn& c = height[static_cast<size_t>(x)];
            if (c.has_data)
                fill_column(dc, x, row_of(c.lowest - h_lo, h_span, top, speed_bottom),
                            row_of(c.highest - h_lo, h_span, top, speed_bottom), kTimelineHeight);
        }
    }
    if (has_g) {
        auto g = series_columns(data_.g.data(), data_.g.size(), data_.begin_s, data_.end_s, w);
        series_columns_bridge(data_.g.data(), data_.g.size(), data_.begin_s, data_.end_s, step, &g);
        float g_lo = 0, g_hi = 0;
        float g_scale = kMinGScale;
        if (series_columns_range(g, &g_lo, &g_hi))
            g_scale = std::max(g_hi, kMinGScale);
        for (int x = 0; x < w; x++) {
            const SeriesColumn& c = g[static_cast<size_t>(x)];
            if (c.has_data)
                fill_column(dc, x, row_of(c.highest, g_scale, g_top, h - 1), h - 1, kTimelineG);
        }
    }
    for (const TrackEvent& e : data_.events) {
        const int x0 =
            std::clamp(series_column_of(e.start_s, data_.begin_s, data_.end_s, w), 0, w - 1);
        // x0 as the lower bound keeps the end from falling before the start.
        const int x1 =
            std::clamp(series_column_of(e.end_s, data_.begin_s, data_.end_s, w), x0, w - 1);
        // A mark is at least two pixels wide, so an event with equal start and end can still be
        // seen.
        dc.FillSolidRect(x0, 0, std::max(2, x1 - x0 + 1), kMarkHeight, TimelineMarkColour(e.kind));
    }
    // A bitmap can be selected into only one DC at a time, so it is released here for Paint to
    // select into its own.
    dc.SelectObject(old);
}

void CTimelineStrip::Paint(CDC& target)
{
    const CRect area = Services().ClientRect();
    // Only new data or a changed client area rebuilds the picture; cursor and export marks change
    // without it.
    if (dirty_ || area != drawn_for_) {
        DrawBackground(target, area);
        drawn_for_ = area;
        dirty_ = false;
    }
    CMemoryDC mem(&target, &area, false);
    if (!mem.IsValid())
        return;
    CDC bg;
    bg.CreateCompatibleDC(&mem);
    if (background_.Width() > 0 && bg.SelectObject(&background_))
        mem.BitBlt(area.left, area.top, area.Width(), area.Height(), &bg, 0, 0, SRCCOPY);
    if (HasData()) {
        // The export's span shaded, its start green and its end red.
        auto on_strip = [&](double t) { return t >= data_.begin_s && t <= data_.end_s; };
        // The shading needs both marks, with the end after the start. It is cut to the strip's
        // range, so a span wholly outside gives x1 equal to x0 and draws nothing.
        if (mark_in_s_ >= 0 && mark_out_s_ > mark_in_s_) {
            const int x0 = XOfTime(std::max(mark_in_s_, data_.begin_s));
            const int x1 = XOfTime(std::min(mark_out_s_, data_.end_s));
            if (x1 > x0)
                mem.FillSolidRect(x0, area.bottom - 4, x1 - x0, 4, RGB(90, 150, 230));
        }
        // Checked first because XOfTime would otherwise put an off-strip mark on the edge column.
        if (mark_in_s_ >= 0 && on_strip(mark_in_s_))
            mem.FillSolidRect(XOfTime(mark_in_s_) - 1, area.top, 3, area.Height(), RGB(0, 170, 60));
        if (mark_out_s_ >= 0 && on_strip(mark_out_s_))
            mem.FillSolidRect(XOfTime(mark_out_s_) - 1, area.top, 3, area.Height(),
                              RGB(220, 30, 30));
        // Read once, so the range check and the drawing use the same position even if another
        // thread stores a new one meanwhile.
        const double t = cursor_s_.load();
        if (t >= data_.begin_s && t <= data_.end_s)
            mem.FillSolidRect(XOfTime(t), area.top, 2, area.Height(), kTimelineCursor);
    }
}

void CTimelineStrip::SetExportMarks(double in_s, double out_s)
{
    // Unchanged marks cause no repaint, so repeated calls with the same values are cheap.
    if (in_s == mark_in_s_ && out_s == mark_out_s_)
        return;
    mark_in_s_ = in_s;
    mark_out_s_ = out_s;
    Services().Invalidate();
}

void CTimelineStrip::Post(UINT msg, double time_s)
{
    // Seconds go out as rounded milliseconds, 83.4567 s as 83457; the parent divides by 1000
    // again.
    Services().PostToParent(msg, static_cast<WPARAM>(Services().ControlId()),
                            static_cast<LPARAM>(std::llround(time_s * 1000.0)));
}

BOOL CTimelineStrip::OnEraseBkgnd(CDC* /*dc*/)
{
    return TRUE; // the paint covers everything
}

void CTimelineStrip::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (HasData()) {
        // With the capture, moves and the release still arrive here after the pointer has left the
        // strip.
        Services().SetCapture();
        dragging_ = true;
        Post(WM_TIMELINE_SEEK, TimeAtX(point.x));
    }
    Services().DefaultProcessing();
}

void CTimelineStrip::OnMouseMove(UINT /*flags*/, CPoint point)
{
    if (HasData())
        Post(dragging_ ? WM_TIMELINE_SEEK : WM_TIMELINE_HOVER, TimeAtX(point.x));
    Services().DefaultProcessing();
}

void CTimelineStrip::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    // Only a press that began a drag here is answered. HasData is not asked, so the capture is
    // given back even if the data was emptied during the drag.
    if (dragging_) {
        Services().ReleaseCapture();
        dragging_ = false;
        Post(WM_TIMELINE_RELEASE, TimeAtX(point.x));
    }
    Services().DefaultProcessing();
}

void CTimelineStrip::OnPaint()
{
    CPaintDC dc(this);
    Paint(dc);
}
