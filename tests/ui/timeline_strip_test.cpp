// The timeline strip on pixel buffers: what each column shows, the marks and
// the cursor, and the seeks a press and a drag ask for.
#include <gtest/gtest.h>

#include <vector>

#include "memory_dc.h"
#include "tests/support/offscreen_window.h"
#include "timeline_strip.h"

namespace
{

struct Screen {
    CDC dc;
    CBitmap bm;
    Screen(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bm.CreateCompatibleBitmap(nullptr, w, h);
        dc.SelectObject(&bm);
    }
};

// 400 s over 400 columns: speed 10 m/s, 30 m/s in 200-209, no fix in
// 300-349 (a gap); G-force 0.1 g with one 0.9 g peak at 120 s; a braking mark
// at 250-254 s.
TimelineData drive()
{
    TimelineData d;
    d.begin_s = 0;
    d.end_s = 400;
    for (int t = 0; t < 400; t++) {
        if (t >= 300 && t < 350)
            continue;
        d.speed_mps.push_back({t + 0.5, t >= 200 && t < 210 ? 30.0f : 10.0f});
        d.height_m.push_back({t + 0.5, 50.0f + t * 0.1f});
    }
    for (int i = 0; i < 4000; i++)
        d.g.push_back({i * 0.1, i == 1200 ? 0.9f : 0.1f});
    TrackEvent braking;
    braking.kind = TrackEventKind::kHardBraking;
    braking.start_s = 250;
    braking.end_s = 254;
    braking.peak = -0.6f;
    d.events.push_back(braking);
    return d;
}

// The highest row of column x with colour c, or -1.
int top_of(CDC& dc, int x, COLORREF c, int height = 60)
{
    for (int y = 0; y < height; y++)
        if (dc.GetPixel(x, y) == c)
            return y;
    return -1;
}

TEST(TimelineStrip, ColumnsShowSpeedGapsGForceMarksAndTheCursor)
{
    wayloom_test::OffscreenWindow window{1090, CRect(0, 0, 400, 60)};
    CTimelineStrip strip;
    strip.UseWindowServices(&window);
    strip.SetData(drive());
    strip.SetCursor(100.2);
    Screen screen(400, 60);
    strip.Paint(screen.dc);
    CDC& dc = screen.dc;

    const int fast = top_of(dc, 205, kTimelineSpeed), slow = top_of(dc, 50, kTimelineSpeed);
    ASSERT_GE(fast, 0);
    ASSERT_GE(slow, 0);
    EXPECT_LT(fast, slow) << "30 m/s reaches higher than 10 m/s";
    EXPECT_EQ(top_of(dc, 320, kTimelineSpeed), -1) << "no speed in the gap";
    EXPECT_GE(top_of(dc, 320, kTimelineGap), 0) << "the gap is shaded";
    EXPECT_GE(top_of(dc, 60, kTimelineHeight), 0) << "the height line";
    const int peak = top_of(dc, 120, kTimelineG), calm = top_of(dc, 119, kTimelineG);
    ASSERT_GE(peak, 0);
    EXPECT_LT(peak, calm) << "the 0.9 g peak keeps its column";
    EXPECT_EQ(dc.GetPixel(252, 1), TimelineMarkColour(TrackEventKind::kHardBraking));
    EXPECT_EQ(dc.GetPixel(240, 1), kTimelineBackground);
    EXPECT_EQ(dc.GetPixel(100, 30), kTimelineCursor);
    EXPECT_EQ(dc.GetPixel(101, 30), kTimelineCursor);

    // The cursor moves without the columns being summed up again; the old
    // cursor column shows the speed band again.
    strip.SetCursor(10);
    strip.Paint(dc);
    EXPECT_EQ(dc.GetPixel(10, 30), kTimelineCursor);
    EXPECT_NE(dc.GetPixel(100, 30), kTimelineCursor);
}

TEST(TimelineStrip, APressAndADragSeekTheReleaseEndsAndHoveringOnlyTells)
{
    wayloom_test::OffscreenWindow window{1090, CRect(0, 0, 400, 60)};
    CTimelineStrip strip;
    strip.UseWindowServices(&window);
    strip.OnLButtonDown(0, CPoint(10, 10));
    EXPECT_TRUE(window.posted.empty()) << "no data, nothing to seek to";

    strip.SetData(drive());
    strip.OnMouseMove(0, CPoint(40, 10));
    strip.OnLButtonDown(0, CPoint(100, 10));
    strip.OnMouseMove(0, CPoint(-50, 10)); // dragged off the left end
    strip.OnMouseMove(0, CPoint(900, 10)); // and off the right end
    strip.OnLButtonUp(0, CPoint(900, 10));
    strip.OnMouseMove(0, CPoint(399, 10));
    EXPECT_FALSE(window.captured);
    const std::vector<std::pair<UINT, LPARAM>> want = {
        {WM_TIMELINE_HOVER, 40500}, {WM_TIMELINE_SEEK, 100500},    {WM_TIMELINE_SEEK, 500},
        {WM_TIMELINE_SEEK, 399500}, {WM_TIMELINE_RELEASE, 399500}, {WM_TIMELINE_HOVER, 399500},
    };
    ASSERT_EQ(window.posted.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(window.posted[i].msg, want[i].first) << i;
        EXPECT_EQ(window.posted[i].lp, want[i].second) << i;
    }
    const TimelineValues v = strip.ValuesAt(205.2);
    EXPECT_TRUE(v.has_speed && v.has_height && v.has_g);
    EXPECT_FLOAT_EQ(v.speed_mps, 30);
    EXPECT_FALSE(strip.ValuesAt(325).has_speed) << "nothing within 2 s in the gap";
}

} // namespace
