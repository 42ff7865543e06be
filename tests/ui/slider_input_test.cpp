// Mouse and keyboard input of the seek bar: where presses and drags put the
// position, which notifications go to the parent, and that no sequence of
// input leaves the position outside the range.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "bitmap_slider.h"
#include "platform/gdi/resources.h"
#include "tests/support/offscreen_window.h"

namespace
{

using Posted = wayloom_test::PostedMessage;
} // namespace

namespace wayloom_test
{
std::ostream& operator<<(std::ostream& os, const PostedMessage& p)
{
    return os << (p.msg == WM_SLIDER_MOVING  ? "MOVING"
                  : p.msg == WM_SLIDER_MOVED ? "MOVED"
                  : p.msg == WM_SLIDER_HOVER ? "HOVER"
                                             : "?")
              << "(" << p.wp << "," << p.lp << ")";
}
} // namespace wayloom_test

namespace
{

class SliderInput : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetResourceDirectory(WAYLOOM_SOURCE_DIR "/ui/res");
        window.default_result = 0x77;
        slider.UseWindowServices(&window);
        // 212 wide, margins 1, thumb 10: track 200, two pixels per position.
        slider.SetTrackSize(212, 9);
        ASSERT_TRUE(slider.LoadChannelBitmaps(146, 147, FALSE));
        ASSERT_TRUE(slider.LoadThumbBitmaps(148, 149, TRUE, SLIDER_KEY_FROM_PIXEL, 0, 0));
        slider.SetMargin(1, 1, 1, 1);
        window.posted.clear();
    }
    void TearDown() override { SetResourceDirectory(""); }
    wayloom_test::OffscreenWindow window{1012, CRect(0, 0, 212, 9)};
    CBitmapSlider slider;
};

TEST_F(SliderInput, GeometryOfTheDocumentedExample)
{
    EXPECT_EQ(slider.GetThumbWidth(), 10);
    EXPECT_EQ(slider.PosToPixel(50), 106);
    EXPECT_EQ(slider.PixelToPos(106), 50);
    EXPECT_EQ(slider.PixelToPos(107), 50); // truncated toward zero
    EXPECT_EQ(slider.PixelToPos(-100000), 0);
    EXPECT_EQ(slider.PixelToPos(2000000000), 100);
}

TEST_F(SliderInput, PressBesideTheThumbMovesItThereThenReleaseReportsMoved)
{
    slider.OnLButtonDown(MK_LBUTTON, CPoint(106, 4));
    EXPECT_TRUE(window.captured);
    EXPECT_TRUE(window.focus_requested);
    EXPECT_TRUE(slider.IsDragging());
    EXPECT_EQ(slider.GetPos(), 50);
    slider.OnLButtonUp(0, CPoint(106, 4));
    EXPECT_FALSE(window.captured);
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_EQ(window.posted,
              (std::vector<Posted>{{WM_SLIDER_MOVING, 1012, 50}, {WM_SLIDER_MOVED, 1012, 50}}));
}

TEST_F(SliderInput, PressOnTheThumbKeepsTheGrabPoint)
{
    slider.SetPos(50);                                // centre at 106, thumb 101..110
    slider.OnLButtonDown(MK_LBUTTON, CPoint(109, 4)); // 3 right of the centre
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_TRUE(window.posted.empty());
    slider.OnMouseMove(MK_LBUTTON, CPoint(129, 4)); // centre to 126: position 60
    EXPECT_EQ(slider.GetPos(), 60);
    slider.OnLButtonUp(0, CPoint(129, 4));
    EXPECT_EQ(window.posted,
              (std::vector<Posted>{{WM_SLIDER_MOVING, 1012, 60}, {WM_SLIDER_MOVED, 1012, 60}}));

    // Press and release on the thumb without moving: only MOVED, unchanged.
    window.posted.clear();
    slider.OnLButtonDown(MK_LBUTTON, CPoint(slider.PosToPixel(60) - 4, 4));
    slider.OnLButtonUp(0, CPoint(0, 0));
    EXPECT_EQ(window.posted, (std::vector<Posted>{{WM_SLIDER_MOVED, 1012, 60}}));
}

TEST_F(SliderInput, DragReportsMovingPerChangeAndClampsAtTheEnds)
{
    slider.OnLButtonDown(MK_LBUTTON, CPoint(6, 4)); // on the thumb at position 0
    // One repaint per move that changes the picture, none for the others.
    std::vector<int> repaints;
    for (int x : {26, 26, 46, -5000, 90000, 90001}) {
        const int before = window.invalidations;
        slider.OnMouseMove(MK_LBUTTON, CPoint(x, 4));
        repaints.push_back(window.invalidations - before);
    }
    EXPECT_EQ(repaints, (std::vector<int>{1, 0, 1, 1, 1, 0}));
    slider.OnLButtonUp(0, CPoint(90001, 4));
    EXPECT_EQ(window.posted, (std::vector<Posted>{{WM_SLIDER_MOVING, 1012, 10},
                                                  {WM_SLIDER_MOVING, 1012, 20},
                                                  {WM_SLIDER_MOVING, 1012, 0},
                                                  {WM_SLIDER_MOVING, 1012, 100},
                                                  {WM_SLIDER_MOVED, 1012, 100}}));
    // Moves without a press move nothing but say the position under the
    // pointer (the hover); a release anywhere reports MOVED.
    window.posted.clear();
    slider.OnMouseMove(0, CPoint(50, 4));
    EXPECT_EQ(slider.GetPos(), 100);
    slider.OnLButtonUp(0, CPoint(50, 4));
    EXPECT_EQ(window.posted,
              (std::vector<Posted>{{WM_SLIDER_HOVER, 1012, 22}, {WM_SLIDER_MOVED, 1012, 100}}));
}

struct KeyCase {
    const char* what;
    int start;
    UINT key;
    int expected;
};

TEST_F(SliderInput, KeysMoveByOneByPageAndToTheEnds)
{
    const KeyCase cases[] = {
        {"left", 50, VK_LEFT, 49},
        {"up", 50, VK_UP, 49},
        {"right", 50, VK_RIGHT, 51},
        {"down", 50, VK_DOWN, 51},
        {"page up", 50, VK_PRIOR, 30},
        {"page down", 50, VK_NEXT, 70},
        {"home", 50, VK_HOME, 0},
        {"end", 50, VK_END, 100},
        {"left at start", 0, VK_LEFT, 0},
        {"page down near end", 95, VK_NEXT, 100},
        {"page up near start", 5, VK_PRIOR, 0},
    };
    for (const KeyCase& c : cases) {
        slider.SetPos(c.start);
        window.posted.clear();
        slider.OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(slider.GetPos(), c.expected) << c.what;
        EXPECT_EQ(window.posted, (std::vector<Posted>{{WM_SLIDER_MOVED, 1012, c.expected}}))
            << c.what;
    }
    window.posted.clear();
    slider.OnKeyDown('A', 1, 0);
    slider.OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(window.posted.empty());
    EXPECT_EQ(slider.OnGetDlgCode(), DLGC_WANTARROWS);
    window.tab_down = true;
    EXPECT_EQ(slider.OnGetDlgCode(), 0x77u); // the default answer
}

TEST_F(SliderInput, SetPosAndSetRangeKeepThePositionInside)
{
    slider.SetPos(150);
    EXPECT_EQ(slider.GetPos(), 100);
    slider.SetPos(-3);
    EXPECT_EQ(slider.GetPos(), 0);
    slider.SetPos(80);
    slider.SetRange(0, 50); // shrinking the range brings the position along
    EXPECT_EQ(slider.GetPos(), 50);
    slider.SetRange(200, 100); // given backwards: taken as 100..200
    EXPECT_EQ(slider.GetRangeMin(), 100);
    EXPECT_EQ(slider.GetRangeMax(), 200);
    EXPECT_EQ(slider.GetPos(), 100);
    slider.SetRange(0, 100);
    EXPECT_EQ(slider.GetPos(), 100); // growing it does not move the position
}

// Any mix of range changes, positions, widths and input: every position the
// control holds or reports lies within the range of the moment.
TEST_F(SliderInput, NoSequenceOfInputLeavesTheRange)
{
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    auto any_int = [&] { return pick(0, 3) == 0 ? extremes[pick(0, 6)] : pick(-1000, 1000); };
    for (int step = 0; step < 20000; ++step) {
        window.posted.clear();
        switch (pick(0, 9)) {
        case 0:
            slider.SetRange(any_int(), any_int(), pick(0, 1));
            break;
        case 1:
            slider.SetPos(any_int());
            break;
        case 2:
            slider.OnLButtonDown(MK_LBUTTON, CPoint(any_int(), 3));
            break;
        case 3:
        case 4:
            slider.OnMouseMove(MK_LBUTTON, CPoint(any_int(), 3));
            break;
        case 5:
            slider.OnLButtonUp(0, CPoint(any_int(), 3));
            break;
        case 6: {
            const UINT keys[] = {VK_LEFT,  VK_RIGHT, VK_UP,   VK_DOWN,
                                 VK_PRIOR, VK_NEXT,  VK_HOME, VK_END};
            slider.OnKeyDown(keys[pick(0, 7)], 1, 0);
            break;
        }
        case 7:
            slider.SetTrackSize(pick(-5, 700), 9);
            break;
        case 8:
            slider.SetMargin(pick(-3, 30), 1, pick(-3, 30), 1);
            break;
        case 9:
            slider.SetPageSize(any_int());
            break;
        }
        const int lo = slider.GetRangeMin(), hi = slider.GetRangeMax();
        ASSERT_LE(lo, hi) << step;
        ASSERT_GE(slider.GetPos(), lo) << step;
        ASSERT_LE(slider.GetPos(), hi) << step;
        for (const Posted& p : window.posted) {
            ASSERT_GE(p.lp, lo) << step;
            ASSERT_LE(p.lp, hi) << step;
        }
        if (step % 50 == 0) { // and drawing with whatever geometry it has now
            CDC dc;
            CBitmap bm;
            dc.CreateCompatibleDC(nullptr);
            bm.CreateCompatibleBitmap(nullptr, 212, 9);
            dc.SelectObject(&bm);
            slider.Paint(dc);
        }
    }
}

// The engine sets range and position from its threads while the user works
// the bar: whatever interleaving, a position read lies within the bounds that
// any of the ranges allows.
TEST_F(SliderInput, ConcurrentRangeAndPositionWritesStayInside)
{
    std::atomic<bool> stop{false};
    std::thread engine([&] {
        for (int i = 0; !stop; ++i) {
            slider.SetRange(i % 2 ? 0 : 500, i % 2 ? 400 : 1000);
            slider.SetPos(i % 3 == 0 ? -100000 : 100000);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        if (i % 3 == 0)
            slider.OnKeyDown(i % 2 ? VK_NEXT : VK_PRIOR, 1, 0);
        const int p = slider.GetPos();
        ASSERT_GE(p, 0);
        ASSERT_LE(p, 1000);
    }
    stop = true;
    engine.join();
}

} // namespace
