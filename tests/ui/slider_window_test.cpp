// The seek bar in a real window on a private X server: a screenshot shows the
// active band up to the position's pixel and the plain channel after it, and
// real mouse and key input on the bar reaches the dialog as notifications.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_slider.h"
#include "platform/dialog.h"
#include "platform/gdi/bmp_file.h"
#include "platform/gdi/resources.h"
#include "platform/window_thread.h"
#include "tests/platform/toolkit_wait.h"

namespace
{

constexpr UINT kTemplate = 7101;
const COLORREF PLAIN = RGB(50, 50, 50);
const COLORREF BAND = RGB(50, 50, 210);

struct Note {
    UINT msg;
    WPARAM id;
    LPARAM pos;
};

class SeekBarDialog : public CDialogEx
{
  public:
    SeekBarDialog() : CDialogEx(kTemplate) {}
    CBitmapSlider slider;
    std::vector<Note> notes;
    bool loaded = false;

  protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialogEx::DoDataExchange(dx);
        DDX_Control(dx, 1012, slider);
    }
    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        // As the main dialog does: drawing size from the control, then bitmaps.
        CRect r;
        slider.GetWindowRect(&r);
        slider.SetTrackSize(r.Width(), r.Height());
        loaded = slider.LoadChannelBitmaps(146, 147, FALSE) &&
                 slider.LoadThumbBitmaps(148, 149, TRUE, SLIDER_KEY_FROM_PIXEL, 0, 0);
        slider.EnableFocusRect(FALSE, FALSE);
        slider.SetMargin(1, 1, 1, 1);
        return TRUE;
    }
    LRESULT OnMoving(WPARAM wp, LPARAM lp)
    {
        notes.push_back({WM_SLIDER_MOVING, wp, lp});
        return 0;
    }
    LRESULT OnMoved(WPARAM wp, LPARAM lp)
    {
        notes.push_back({WM_SLIDER_MOVED, wp, lp});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SeekBarDialog, CDialogEx)
ON_MESSAGE(WM_SLIDER_MOVING, OnMoving)
ON_MESSAGE(WM_SLIDER_MOVED, OnMoved)
END_MESSAGE_MAP()

// The screen as pixels, through ImageMagick's screenshot as a BMP file.
bool screenshot(BmpImage* img)
{
    const std::string path = std::string(WAYLOOM_FIXTURE_DIR) + "/slider_window_shot.bmp";
    const std::string cmd = "import -window root bmp3:" + path + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return false;
    std::string err;
    const bool ok = bmp_read_file(path, img, &err) == 0;
    if (!std::getenv("WAYLOOM_KEEP_SHOT"))
        std::remove(path.c_str());
    return ok;
}

// Bounding box of the bar's two colours on the screen.
CRect find_bar(const BmpImage& img)
{
    CRect box(img.width, img.height, -1, -1);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const COLORREF c = img.pixels[static_cast<size_t>(y) * img.width + x];
            if (c != PLAIN && c != BAND)
                continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
}

TEST(SliderWindow, ScreenshotShowsTheBandAndRealInputMovesTheBar)
{
    int argc = 1;
    char name[] = "slider_window_test";
    char* args[] = {name, nullptr};
    char** argv = args;
    ASSERT_TRUE(AfxWinInit(&argc, &argv));
    SetResourceDirectory(WAYLOOM_SOURCE_DIR "/ui/res");
    RegisterDialogTemplate(kTemplate, DialogTemplate{"seek bar",
                                                     220,
                                                     40,
                                                     "MS Shell Dlg",
                                                     9,
                                                     0,
                                                     {{1012, ControlKind::Picture, nullptr, 4, 10,
                                                       213, 9, WS_VISIBLE}}});
    SeekBarDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    ASSERT_TRUE(dlg.loaded);
    dlg.ShowWindow(SW_SHOW);
    dlg.slider.SetRange(0, 100000);
    dlg.slider.SetPos(25000);
    // Laid out, and the bar drawn at that position and on the screen.
    ASSERT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    ASSERT_TRUE(wayloom_test::WaitForFrame(dlg.slider.GetWidget()));

    BmpImage shot;
    ASSERT_TRUE(screenshot(&shot));
    const CRect bar = find_bar(shot);
    const CRect client = dlg.slider.GetClientArea();
    ASSERT_EQ(bar.Width(), client.Width());
    ASSERT_EQ(bar.Height(), client.Height());
    const int split = dlg.slider.PosToPixel(25000);
    for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = bar.left; x < bar.right; ++x) {
            const int row = (y - bar.top) % 16, col = x - bar.left;
            const COLORREF want = row >= 6 && row <= 9 && col < split ? BAND : PLAIN;
            ASSERT_EQ(shot.pixels[static_cast<size_t>(y) * shot.width + x], want)
                << col << "," << row;
        }

    // A real click at three quarters of the bar: the thumb centre jumps there.
    const int click_x = bar.left + dlg.slider.PosToPixel(75000);
    const std::string cmd = "xdotool mousemove " + std::to_string(click_x) + " " +
                            std::to_string(bar.top + bar.Height() / 2) + " click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return !dlg.notes.empty() && dlg.notes.back().msg == WM_SLIDER_MOVED; }, 5000));
    ASSERT_GE(dlg.notes.size(), 2u);
    EXPECT_EQ(dlg.notes.front().msg, WM_SLIDER_MOVING);
    EXPECT_EQ(dlg.notes.back().id, 1012u);
    const int expected = dlg.slider.PixelToPos(click_x - bar.left);
    EXPECT_NEAR(expected, 75000, 100000 / client.Width() + 1);
    EXPECT_EQ(dlg.notes.back().pos, expected);
    EXPECT_EQ(dlg.slider.GetPos(), expected);

    ASSERT_TRUE(wayloom_test::WaitForFrame(dlg.slider.GetWidget()));
    ASSERT_TRUE(screenshot(&shot));
    const int split2 = dlg.slider.PosToPixel(expected);
    const int y6 = bar.top + 6;
    EXPECT_EQ(shot.pixels[static_cast<size_t>(y6) * shot.width + bar.left + split2 - 1], BAND);
    EXPECT_EQ(shot.pixels[static_cast<size_t>(y6) * shot.width + bar.left + split2], PLAIN);

    // A real drag from the thumb to the left end: MOVING while it moves, one
    // MOVED on release, clamped to the start of the range.
    dlg.notes.clear();
    const int y = bar.top + bar.Height() / 2;
    const std::string drag = "xdotool mousemove " + std::to_string(bar.left + split2) + " " +
                             std::to_string(y) + " mousedown 1 mousemove " +
                             std::to_string(bar.left + split2 - 40) + " " + std::to_string(y) +
                             " sleep 0.1 mousemove " + std::to_string(bar.left - 300) + " " +
                             std::to_string(y) + " sleep 0.1 mouseup 1";
    ASSERT_EQ(std::system(drag.c_str()), 0);
    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return !dlg.notes.empty() && dlg.notes.back().msg == WM_SLIDER_MOVED; }, 5000));
    ASSERT_GE(dlg.notes.size(), 3u);
    for (size_t i = 0; i + 1 < dlg.notes.size(); ++i)
        EXPECT_EQ(dlg.notes[i].msg, WM_SLIDER_MOVING) << i;
    EXPECT_EQ(dlg.notes.back().pos, 0);

    // The bar has the keyboard focus since the press: End goes to the end.
    dlg.notes.clear();
    // (With no window manager, keys go to the window under the pointer.)
    const std::string key =
        "xdotool mousemove " + std::to_string(bar.left + 10) + " " + std::to_string(y) + " key End";
    ASSERT_EQ(std::system(key.c_str()), 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !dlg.notes.empty(); }, 5000));
    EXPECT_EQ(dlg.notes.back().msg, WM_SLIDER_MOVED);
    EXPECT_EQ(dlg.notes.back().pos, 100000);
    EXPECT_EQ(dlg.slider.GetPos(), 100000);

    dlg.DestroyWindow();
    PumpMessagesFor(50);
    SetResourceDirectory("");
    AfxWinTerm();
}

} // namespace
