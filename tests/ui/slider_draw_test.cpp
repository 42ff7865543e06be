// Drawing of the seek bar on pixel buffers: where the active channel's band
// ends, transparent thumbs, the saved background under the thumb, the focus
// frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bitmap_slider.h"
#include "memory_dc.h"
#include "platform/gdi/resources.h"
#include "tools/make_slider_bitmaps.h"
#include "tests/support/offscreen_window.h"
#include "tests/support/scratch_folder.h"

namespace
{

const COLORREF PLAIN = RGB(50, 50, 50);
const COLORREF BAND = RGB(50, 50, 210);
const COLORREF WHITE = RGB(255, 255, 255);

// A colour "screen" the slider paints into, keeping its pixels between paints.
struct Screen {
    CDC dc;
    CBitmap bm;
    Screen(int w, int h, COLORREF fill)
    {
        dc.CreateCompatibleDC(nullptr);
        bm.CreateCompatibleBitmap(nullptr, w, h);
        dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, w, h, fill);
        dc.SetBkColor(WHITE);
    }
};

// A slider set up as the main dialog sets up the seek bar.
struct SeekBar {
    wayloom_test::OffscreenWindow window{1012};
    CBitmapSlider slider;
    SeekBar(int width, int height)
    {
        slider.UseWindowServices(&window);
        slider.SetTrackSize(width, height);
        EXPECT_TRUE(slider.LoadChannelBitmaps(146, 147, FALSE));
        EXPECT_TRUE(slider.LoadThumbBitmaps(148, 149, TRUE, SLIDER_KEY_FROM_PIXEL, 0, 0));
        slider.EnableFocusRect(FALSE, FALSE);
        slider.SetMargin(1, 1, 1, 1);
    }
};

class SliderDraw : public ::testing::Test
{
  protected:
    void SetUp() override { SetResourceDirectory(WAYLOOM_SOURCE_DIR "/ui/res"); }
    void TearDown() override { SetResourceDirectory(""); }
};

struct BandCase {
    int min, max, pos, width, height;
    int split; // first pixel of the plain channel, worked out by hand
};

class SliderBand : public SliderDraw, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(SliderBand, ActiveBandEndsExactlyAtThePositionPixel)
{
    const BandCase& c = GetParam();
    SeekBar bar(c.width, c.height);
    bar.slider.SetRange(c.min, c.max);
    bar.slider.SetPos(c.pos);
    ASSERT_EQ(bar.slider.PosToPixel(bar.slider.GetPos()), c.split);
    Screen screen(c.width, c.height, RGB(1, 2, 3));
    bar.slider.Paint(screen.dc);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // The 620 x 16 pictures repeat where the control is larger.
            const int row = y % 16;
            COLORREF want = row >= 6 && row <= 9 && x < c.split ? BAND : PLAIN;
            if (screen.dc.GetPixel(x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                              << screen.dc.GetPixel(x, y) << " not " << want;
        }
    EXPECT_EQ(wrong, 0);
}

// Margins 1, thumb 10: track = width - 12; split = 1 + trunc((pos-min)/(max-min) * track) + 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SliderBand,
    ::testing::Values(BandCase{0, 100, 50, 212, 9, 106},           // the documented example
                      BandCase{0, 100, 0, 212, 9, 6},              // start: no band but the margin
                      BandCase{0, 100, 100, 212, 16, 206},         // end
                      BandCase{0, 100, 33, 212, 9, 72},            // 66 pixels
                      BandCase{0, 3600000, 1234567, 320, 15, 111}, // an hour in ms: 105.62 -> 105
                      BandCase{-50, 50, 0, 112, 9, 56},
                      BandCase{0, 100, 150, 212, 9, 206},  // clamped to the end
                      BandCase{0, 100, 75, 1000, 30, 747}, // larger than the 620 x 16 pictures
                      BandCase{5, 5, 5, 212, 9, 6},        // empty range: at the start
                      BandCase{0, 100, 60, 10, 9, 6}));    // narrower than the thumb's travel

// The seek bar's drawn look at sizes from the smallest window to a wide
// screen: the played part left of the thumb, the rest right of it, a thumb as
// tall as the bar, and the hover's lit thumb and mark, gone again on leaving.
struct LookCase {
    int width, height, pos; // range 0..1000
};

class SliderLook : public SliderDraw, public ::testing::WithParamInterface<LookCase>
{
};

TEST_P(SliderLook, PlayedPartThumbAndHoverArePlainToSee)
{
    const LookCase& c = GetParam();
    SeekBar bar(c.width, c.height);
    bar.slider.EnableDrawnLook();
    bar.slider.SetRange(0, 1000);
    bar.slider.SetPos(c.pos);
    const int thumb = bar.slider.PosToPixel(bar.slider.GetPos());
    const int mid = c.height / 2;
    int rail_top = 0, rail_h = 0;
    bar.slider.DrawnRailRows(&rail_top, &rail_h);
    EXPECT_GE(rail_h, 4);
    EXPECT_LE(rail_top, mid);
    EXPECT_GT(rail_top + rail_h, mid);

    Screen screen(c.width, c.height, RGB(1, 2, 3));
    bar.slider.Paint(screen.dc);
    EXPECT_EQ(screen.dc.GetPixel(thumb, mid), SLIDER_THUMB);
    EXPECT_EQ(screen.dc.GetPixel(thumb, 2), SLIDER_THUMB); // full height
    EXPECT_EQ(screen.dc.GetPixel(thumb, c.height - 3), SLIDER_THUMB);
    EXPECT_EQ(screen.dc.GetPixel(thumb - 5, mid), SLIDER_THUMB_EDGE); // its edge
    if (thumb - 6 > 1) {
        EXPECT_EQ(screen.dc.GetPixel((1 + thumb - 5) / 2, mid), SLIDER_PLAYED);
    }
    if (thumb + 6 < c.width - 1) {
        EXPECT_EQ(screen.dc.GetPixel((thumb + 5 + c.width - 1) / 2, mid), SLIDER_RAIL);
    }

    // Hovered at three quarters of the way right of the thumb.
    const int hover = thumb + (c.width - 1 - thumb) * 3 / 4;
    bar.slider.OnMouseMove(0, CPoint(hover, mid));
    ASSERT_TRUE(bar.slider.IsHovering());
    bar.slider.Paint(screen.dc);
    EXPECT_EQ(screen.dc.GetPixel(thumb, mid), SLIDER_THUMB_HOT);
    if (hover > thumb + 6) {
        EXPECT_EQ(screen.dc.GetPixel(hover, 1), SLIDER_HOVER_MARK);
    }
    int hot_top = 0, hot_h = 0;
    bar.slider.DrawnRailRows(&hot_top, &hot_h);
    EXPECT_GT(hot_h, rail_h) << "the rail thickens";

    bar.slider.OnMouseLeave(0, 0);
    EXPECT_FALSE(bar.slider.IsHovering());
    bar.slider.Paint(screen.dc);
    EXPECT_EQ(screen.dc.GetPixel(thumb, mid), SLIDER_THUMB);
    if (hover > thumb + 6) {
        EXPECT_NE(screen.dc.GetPixel(hover, 1), SLIDER_HOVER_MARK) << "the mark has gone";
    }
    // A pointer below the bar (a drag's capture) is no hover.
    bar.slider.OnMouseMove(0, CPoint(hover, c.height + 5));
    EXPECT_FALSE(bar.slider.IsHovering());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SliderLook,
                         ::testing::Values(LookCase{373, 17, 500}, // the window's first size
                                           LookCase{212, 9, 0},    // the template's bar, at 0
                                           LookCase{787, 23,
                                                    1000}, // a full-width window, at the end
                                           LookCase{1400, 40, 333}, // taller than the pictures
                                           LookCase{60, 12, 700}));

TEST_F(SliderDraw, KeyedThumbShowsOnlyItsNonKeyPixels)
{
    // A private resource folder: the real channel and a thumb whose rows 3..6
    // are red on the key colour.
    const wayloom_test::ScratchFolder scratch("slider");
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    auto write = [&](const SliderBitmapRecipe& rc) {
        const auto bytes = encode_slider_bitmap(rc);
        FILE* f =
            std::fopen((std::string(dir) + "/" + std::to_string(rc.id) + ".bmp").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    for (const auto& rc : slider_bitmap_recipes())
        if (rc.id == 146 || rc.id == 147)
            write(rc);
    write({900, 10, 10, 50, 50, 255, 3, 6, 200, 0, 0});
    SetResourceDirectory(dir);

    wayloom_test::OffscreenWindow window{1012};
    CBitmapSlider slider;
    slider.UseWindowServices(&window);
    slider.SetTrackSize(212, 12);
    ASSERT_TRUE(slider.LoadChannelBitmaps(146, 147, FALSE));
    ASSERT_TRUE(slider.LoadThumbBitmaps(900, 0, TRUE, SLIDER_KEY_FROM_PIXEL, 0, 0));
    slider.SetMargin(1, 1, 1, 1);
    slider.SetPos(50); // thumb centre 106: columns 101..110, rows 1..10
    Screen screen(212, 12, WHITE);
    slider.Paint(screen.dc);
    for (int y = 0; y < 12; ++y)
        for (int x = 95; x < 115; ++x) {
            const bool red = x >= 101 && x <= 110 && y >= 4 && y <= 7; // thumb rows 3..6
            const COLORREF channel = (y >= 6 && y <= 9 && x < 106) ? BAND : PLAIN;
            EXPECT_EQ(screen.dc.GetPixel(x, y), red ? RGB(200, 0, 0) : channel) << x << "," << y;
        }

    // A key pixel outside the picture keys nothing: the whole thumb shows,
    // its white pixels included.
    write({901, 10, 10, 255, 255, 255, 3, 6, 200, 0, 0});
    ASSERT_TRUE(slider.LoadThumbBitmaps(901, 0, TRUE, SLIDER_KEY_FROM_PIXEL, 50, 50));
    Screen opaque(212, 12, RGB(9, 9, 9));
    slider.Paint(opaque.dc);
    EXPECT_EQ(opaque.dc.GetPixel(101, 1), WHITE);
    EXPECT_EQ(opaque.dc.GetPixel(110, 10), WHITE);
    EXPECT_EQ(opaque.dc.GetPixel(105, 5), RGB(200, 0, 0));
    EXPECT_EQ(opaque.dc.GetPixel(100, 5), PLAIN);
}

// A channel that lets the screen show through (only its band is opaque) and
// an opaque thumb: each paint must put back what was under the previous thumb.
TEST_F(SliderDraw, SecondPaintRestoresTheSavedBackgroundNoTrail)
{
    const COLORREF GREEN = RGB(0, 160, 0);
    struct BandOnly {
        wayloom_test::OffscreenWindow window{1012};
        CBitmapSlider slider;
        BandOnly()
        {
            slider.UseWindowServices(&window);
            slider.SetTrackSize(212, 12);
            EXPECT_TRUE(slider.LoadChannelBitmaps(147, 0, TRUE, PLAIN));
            EXPECT_TRUE(slider.LoadThumbBitmaps(148, 149, FALSE));
            slider.SetMargin(1, 1, 1, 1);
        }
    };
    BandOnly moved;
    Screen twice(212, 12, GREEN);
    moved.slider.SetPos(80);
    moved.slider.Paint(twice.dc);
    EXPECT_EQ(twice.dc.GetPixel(166, 2), RGB(50, 50, 255)); // thumb at 161..170
    moved.slider.SetPos(20);
    moved.slider.Paint(twice.dc);

    // The same picture as painting position 20 once on a clean screen.
    BandOnly fresh;
    fresh.slider.SetPos(20);
    Screen once(212, 12, GREEN);
    fresh.slider.Paint(once.dc);
    EXPECT_EQ(twice.bm.Pixels(), once.bm.Pixels());
    EXPECT_EQ(twice.dc.GetPixel(166, 2), GREEN);
    EXPECT_EQ(twice.dc.GetPixel(166, 7), BAND);
    EXPECT_EQ(twice.dc.GetPixel(45, 2), RGB(50, 50, 255)); // the thumb's new place
}

// Inverted pixels of the focus frame at the control's corner.
bool frame_at_corner(const Screen& s)
{
    return s.dc.GetPixel(0, 0) == RGB(205, 205, 205);
}

TEST_F(SliderDraw, FocusFrameFollowsFocusAndIsNeverDrawnWhenDisabled)
{
    SeekBar bar(212, 9); // frame disabled, as on the seek bar
    bar.slider.OnSetFocus(nullptr);
    Screen focused(212, 9, WHITE), plain(212, 9, WHITE);
    bar.slider.Paint(focused.dc);
    bar.slider.OnKillFocus(nullptr);
    bar.slider.Paint(plain.dc);
    EXPECT_EQ(focused.bm.Pixels(), plain.bm.Pixels());
    EXPECT_FALSE(frame_at_corner(focused));

    bar.slider.EnableFocusRect(TRUE);
    bar.slider.OnSetFocus(nullptr);
    for (int i = 0; i < 2; ++i) { // every paint of a focused opaque bar has it
        Screen s(212, 9, WHITE);
        bar.slider.Paint(s.dc);
        EXPECT_TRUE(frame_at_corner(s)) << i;
        EXPECT_EQ(s.dc.GetPixel(1, 0), PLAIN);
    }
    bar.slider.OnKillFocus(nullptr);
    Screen after(212, 9, WHITE);
    bar.slider.Paint(after.dc);
    EXPECT_EQ(after.bm.Pixels(), plain.bm.Pixels());
}

// With no channel, the picture starts from the background each time, so the
// old frame is not there to erase: focus shows the frame, no focus shows none.
TEST_F(SliderDraw, FocusFrameWithoutChannelMatchesFocusState)
{
    wayloom_test::OffscreenWindow window{1012};
    window.client = CRect(0, 0, 40, 12);
    CBitmapSlider slider;
    slider.UseWindowServices(&window);
    ASSERT_TRUE(slider.LoadThumbBitmaps(148, 0, FALSE));
    EXPECT_EQ(slider.GetClientArea(), CRect(0, 0, 40, 12));
    slider.SetMargin(20, 1, 0, 0); // the thumb well away from the corner
    for (bool focus : {true, true, false, false, true}) {
        if (focus)
            slider.OnSetFocus(nullptr);
        else
            slider.OnKillFocus(nullptr);
        Screen s(40, 12, WHITE);
        slider.Paint(s.dc);
        EXPECT_EQ(s.dc.GetPixel(0, 0), focus ? RGB(0, 0, 0) : WHITE) << focus;
    }
}

TEST(MemoryDC, DrawsOffScreenAndCopiesOnDestruction)
{
    Screen target(10, 4, RGB(9, 9, 9));
    target.dc.SetBkColor(RGB(7, 7, 7));
    const CRect area(2, 1, 6, 3);
    {
        CMemoryDC mem(&target.dc, &area, false);
        ASSERT_TRUE(mem.IsValid());
        EXPECT_EQ(mem.GetPixel(2, 1), RGB(7, 7, 7));       // filled with the target's background
        mem.SetPixel(3, 2, RGB(100, 0, 0));                // target coordinates
        EXPECT_EQ(target.dc.GetPixel(3, 2), RGB(9, 9, 9)); // not yet on the target
    }
    EXPECT_EQ(target.dc.GetPixel(3, 2), RGB(100, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(2, 1), RGB(7, 7, 7));
    EXPECT_EQ(target.dc.GetPixel(1, 1), RGB(9, 9, 9)); // outside the rectangle
    EXPECT_EQ(target.dc.GetPixel(6, 1), RGB(9, 9, 9));
    {
        CMemoryDC mem(&target.dc, &area, true);
        EXPECT_EQ(mem.GetPixel(3, 2), RGB(100, 0, 0)); // copied first
    }
    {
        CMemoryDC whole(&target.dc); // the target's clip box
        EXPECT_EQ(whole.Rect(), CRect(0, 0, 10, 4));
        const CRect empty(3, 3, 3, 3);
        CMemoryDC none(&target.dc, &empty, false);
        EXPECT_FALSE(none.IsValid());
    }
    EXPECT_EQ(target.dc.GetBkColor(), RGB(7, 7, 7));
}

} // namespace
