// How the picture is looked at, on the real dialog with real input (xdotool)
// and read off the screen: one picture back (','), live scrubbing on the seek
// bar and the time under the pointer, the digital zoom (Ctrl+wheel, a drag,
// 'z'), and the time and speed over the picture ('t', full screen and window).
//
// frame_colours.mp4 says which picture is on screen: picture N is one flat
// colour (red N mod 8, green N/8 mod 8, blue N/64, each 16 + 32 * digit) with a
// white 16 x 16 square in the middle; 25 a second, key frames every second.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "display.h"
#include "telemetry_caption.h"
#include "time_text.h"

namespace
{
const char* kColours = "media/frame_colours.mp4"; // 4 s
const char* kGps = "gps/novatek_1b.mp4";          // 3 min, a track with UTC and speed

// The whole screen, RGB.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

class ViewingTest : public MainWindowTest
{
  protected:
    std::string Xid()
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        return std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
    }
    void Key(const std::string& key)
    {
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + Xid() + " key " + key).c_str()), 0);
        PumpMessagesFor(100);
    }
    void Xdo(const std::string& args)
    {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
        PumpMessagesFor(30);
    }
    CRect ScreenRect(int id)
    {
        CRect r;
        dlg->GetDlgItem(id)->GetWindowRect(&r);
        return r;
    }
    // Where a 320 x 240 picture is on the screen now.
    CRect Picture()
    {
        QueuedPicture p{};
        p.width = 320;
        p.height = 240;
        p.sample_aspect = AVRational{1, 1};
        const CRect v = ScreenRect(IDC_VIDEO_AREA);
        SDL_Rect r;
        compute_display_rect(&r, 0, 0, v.Width(), v.Height(), &p);
        return CRect(v.left + r.x, v.top + r.y, v.left + r.x + r.w, v.top + r.y + r.h);
    }
    Screen Shot()
    {
        EXPECT_TRUE(WaitForFrame());
        const std::string path = std::string(WAYLOOM_BINARY_DIR) + "/tests/ui/artefacts/viewing_" +
                                 std::to_string(getpid()) + ".ppm";
        std::system(
            ("mkdir -p '" + std::string(WAYLOOM_BINARY_DIR) + "/tests/ui/artefacts'").c_str());
        Screen s;
        if (std::system(("import -depth 8 -window root 'ppm:" + path + "' 2>/dev/null").c_str()) !=
            0)
            return s;
        std::ifstream f(path, std::ios::binary);
        std::string magic;
        int maxval = 0;
        f >> magic >> s.width >> s.height >> maxval;
        f.get();
        s.rgb.resize(size_t(s.width) * s.height * 3);
        f.read(reinterpret_cast<char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
        std::remove(path.c_str());
        if (!f || magic != "P6")
            s = Screen();
        return s;
    }
    // The number of the picture on screen, read a quarter in from its top-left
    // corner (away from the square and the caption); -1 when that is no
    // picture of the fixture.
    int FrameShown()
    {
        const Screen s = Shot();
        const CRect pic = Picture();
        if (s.width == 0)
            return -1;
        const uint8_t* p = s.at(pic.left + pic.Width() / 4, pic.top + pic.Height() / 4);
        int digits[3];
        for (int i = 0; i < 3; ++i) {
            const double d = (p[i] - 16) / 32.0;
            digits[i] = int(std::lround(d));
            if (std::fabs(d - digits[i]) > 0.3 || digits[i] < 0 || digits[i] > 7)
                return -1;
        }
        return digits[0] + 8 * digits[1] + 64 * digits[2];
    }
    // Until picture `n` is on screen (bounded); the last one seen.
    int WaitFrame(int n, int ms = 6000)
    {
        int seen = -1;
        Wait(
            [&] {
                seen = FrameShown();
                return seen == n;
            },
            ms);
        return seen;
    }
    // Until the same picture has stayed on screen for a moment.
    int SettledFrame()
    {
        int last = FrameShown();
        for (int i = 0; i < 20; ++i) {
            PumpMessagesFor(250);
            const int now = FrameShown();
            if (now == last && now >= 0)
                return now;
            last = now;
        }
        return last;
    }
    // Plays the file and pauses once its pictures are on screen.
    void PlayPaused(const char* file, const char* total)
    {
        OpenThroughMenu(Fixture(file));
        ASSERT_TRUE(WaitPlaying(total));
        if (std::string(file) == kColours)
            ASSERT_TRUE(Wait([&] { return FrameShown() >= 0; }));
        else
            ASSERT_TRUE(
                Wait([&] { return Text(IDC_TELEMETRY).find("km/h") != std::string::npos; }));
        Key("space");
        ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
    }
    // Pixels of the white square on the row through the picture's middle.
    int SquareWidth(int* left = nullptr)
    {
        const Screen s = Shot();
        const CRect pic = Picture();
        int count = 0, first = -1;
        const int y = (pic.top + pic.bottom) / 2;
        for (int x = pic.left; x < pic.right; ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                if (first < 0)
                    first = x;
                ++count;
            }
        }
        if (left)
            *left = first;
        return count;
    }
    // The mean difference (0..255) between two shots over a rectangle.
    static double Difference(const Screen& a, const Screen& b, const CRect& r)
    {
        double sum = 0;
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x, ++n)
                for (int i = 0; i < 3; ++i)
                    sum += std::abs(int(a.at(x, y)[i]) - int(b.at(x, y)[i]));
        return n ? sum / (3.0 * n) : 0;
    }
};

// ',' shows the picture before the one on screen, exactly, also across a key
// frame; pressed while playing it pauses first.
TEST_F(ViewingTest, CommaStepsBackOnePictureAtATime)
{
    PlayPaused(kColours, "00:00:04");
    // Onto picture 26 or 27, just after the key frame at 1 s.
    const CRect bar = ScreenRect(IDC_SEEK_BAR);
    Xdo("mousemove " + std::to_string(bar.left + dlg->Slider().PosToPixel(1045)) + " " +
        std::to_string(bar.top + bar.Height() / 2) + " click 1");
    const int start = SettledFrame();
    ASSERT_TRUE(start == 26 || start == 27) << start;
    for (int step = 1; step <= 3; ++step) {
        Key("comma");
        EXPECT_EQ(WaitFrame(start - step), start - step) << "step " << step;
    }
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
    Screenshot("viewing_step_back");
    // Playing: the key pauses, and the picture then stays where it went.
    Key("space");
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING; }, 3000));
    PumpMessagesFor(400);
    Key("comma");
    EXPECT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
    const int stepped = SettledFrame();
    ASSERT_GT(stepped, start - 3);
    PumpMessagesFor(500);
    EXPECT_EQ(FrameShown(), stepped) << "paused";
    Key("comma");
    EXPECT_EQ(WaitFrame(stepped - 1), stepped - 1);
}

// While the bar is dragged the picture follows the thumb with the key frame at
// or before it and the time label with the thumb itself; the release lands on
// the picture exactly. Over the bar, the time under the pointer shows.
TEST_F(ViewingTest, DraggingTheSeekBarScrubsThePicture)
{
    PlayPaused(kColours, "00:00:04");
    const CRect bar = ScreenRect(IDC_SEEK_BAR);
    const int y = bar.top + bar.Height() / 2;
    auto x_at = [&](int ms) { return std::to_string(bar.left + dlg->Slider().PosToPixel(ms)); };
    Xdo("mousemove " + x_at(dlg->Slider().GetPos()) + " " + std::to_string(y) + " mousedown 1");
    for (int ms = 400; ms <= 2600; ms += 200)
        Xdo("mousemove " + x_at(ms) + " " + std::to_string(y));
    // Still held: the key frame at 2 s, and the label at the thumb.
    EXPECT_EQ(WaitFrame(50), 50) << "the picture follows the thumb";
    const int thumb = dlg->Slider().GetPos();
    EXPECT_GE(thumb, 2400);
    EXPECT_EQ(Text(IDC_ELAPSED), FormatElapsed(thumb));
    Screenshot("viewing_scrub_dragging");
    // Back to 1.5 s while held: the key frame at 1 s.
    Xdo("mousemove " + x_at(1500) + " " + std::to_string(y));
    EXPECT_EQ(WaitFrame(25), 25);
    Xdo("mouseup 1");
    const int released = dlg->Slider().GetPos();
    const int exact = int(std::ceil(released / 40.0 - 1e-6)); // the first picture at or after it
    EXPECT_EQ(WaitFrame(exact), exact) << "released at " << released;
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);

    // Hovering: the time under the pointer, in the telemetry line.
    const int hover_x = bar.left + dlg->Slider().PosToPixel(3200);
    Xdo("mousemove " + std::to_string(hover_x - 3) + " " + std::to_string(y));
    Xdo("mousemove " + std::to_string(hover_x) + " " + std::to_string(y));
    std::string expected = FormatElapsed(dlg->Slider().PixelToPos(hover_x - bar.left));
    expected.pop_back();
    EXPECT_TRUE(Wait([&] { return Text(IDC_TELEMETRY).find("指针处 " + expected) == 0; }, 3000))
        << Text(IDC_TELEMETRY) << " for " << expected;
    EXPECT_EQ(FrameShown(), exact) << "hovering seeks nothing";
    // A moment later the line is the picture's again, also while paused.
    EXPECT_TRUE(Wait([&] { return Text(IDC_TELEMETRY).find("指针处") == std::string::npos; }, 5000))
        << Text(IDC_TELEMETRY);
}

// Ctrl+wheel in the picture zooms about the pointer (the square in the middle
// grows where it is), a drag pans the zoomed picture without pausing or
// resuming, 'z' and a new file go back to the whole picture.
TEST_F(ViewingTest, CtrlWheelZoomsDragPansAndZResets)
{
    PlayPaused(kColours, "00:00:04");
    const int frame = SettledFrame();
    int left1 = 0;
    const int width1 = SquareWidth(&left1);
    ASSERT_GT(width1, 8);
    const CRect pic = Picture();
    const int cx = (pic.left + pic.right) / 2, cy = (pic.top + pic.bottom) / 2;
    Xdo("mousemove " + std::to_string(cx) + " " + std::to_string(cy));
    Xdo("windowfocus --sync " + Xid() + " keydown ctrl");
    for (int i = 0; i < 8; ++i) // 8 notches: 4x
        Xdo("click 4");
    Xdo("keyup ctrl");
    int left4 = 0;
    EXPECT_TRUE(Wait([&] { return std::abs(SquareWidth(&left4) - 4 * width1) <= width1 / 2; }))
        << SquareWidth() << " against " << width1;
    // About the pointer: the square stays around the middle.
    EXPECT_NEAR(left4 + SquareWidth() / 2, cx, width1 / 2 + 2);
    Screenshot("viewing_zoom_4x");
    EXPECT_EQ(State(), PLAY_STATE_PAUSED) << "the wheel with Ctrl zooms, it does not resume";
    EXPECT_EQ(FrameShown(), frame);
    // A drag of 60 pixels to the right moves the picture with it.
    Xdo("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 1");
    for (int dx = 10; dx <= 60; dx += 10)
        Xdo("mousemove " + std::to_string(cx + dx) + " " + std::to_string(cy));
    Xdo("mouseup 1");
    int left_panned = 0;
    EXPECT_TRUE(Wait([&] {
        SquareWidth(&left_panned);
        return std::abs(left_panned - (left4 + 60)) <= 4;
    })) << left_panned
        << " against " << left4 + 60;
    EXPECT_EQ(State(), PLAY_STATE_PAUSED) << "a drag is no click";
    Key("z");
    EXPECT_TRUE(Wait([&] { return std::abs(SquareWidth() - width1) <= 2; })) << SquareWidth();
    // Zoomed again, then a new file: the whole picture.
    Xdo("windowfocus --sync " + Xid() + " keydown ctrl");
    for (int i = 0; i < 4; ++i)
        Xdo("click 4");
    Xdo("keyup ctrl");
    ASSERT_TRUE(Wait([&] { return SquareWidth() > width1 * 3 / 2; }));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    OpenThroughMenu(Fixture(kColours));
    ASSERT_TRUE(WaitPlaying("00:00:04"));
    ASSERT_TRUE(Wait([&] { return FrameShown() >= 0; }));
    Key("space");
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
    SettledFrame();
    EXPECT_NEAR(SquareWidth(), width1, 2);
}

// The time and speed over the picture: off in the window until 't', on in full
// screen until 't' there; each choice remembered.
TEST_F(ViewingTest, TimeAndSpeedOverThePicture)
{
    PlayPaused(kGps, "00:03:00");
    PumpMessagesFor(500);
    // Where the caption goes: the picture's bottom-left corner, a margin in.
    auto corner = [&] {
        const CRect pic = Picture();
        const int margin = std::max(4, pic.Height() / 40);
        const int px = CaptionFontPx(dlg->video_height.load());
        return CRect(pic.left + margin, pic.bottom - margin - px, pic.left + margin + 6 * px,
                     pic.bottom - margin);
    };
    const Screen without = Shot();
    Key("t");
    Screen with;
    EXPECT_TRUE(Wait([&] {
        with = Shot();
        return Difference(without, with, corner()) > 20;
    })) << "no caption in the window after t";
    Screenshot("viewing_caption_window");
    Key("t");
    EXPECT_TRUE(Wait([&] { return Difference(without, Shot(), corner()) < 2; }))
        << "the caption stayed after t";
    EXPECT_FALSE(LoadCaptionChoice().window);

    // Full screen: there from the start, gone after t.
    Key("f");
    ASSERT_TRUE(Wait([&] { return dlg->IsFullScreen() && dlg->video_area_ready.load() == 1; }));
    PumpMessagesFor(500);
    const Screen full_on = Shot();
    Screenshot("viewing_caption_full_screen");
    Key("t");
    Screen full_off;
    EXPECT_TRUE(Wait([&] {
        full_off = Shot();
        return Difference(full_on, full_off, corner()) > 20;
    })) << "the caption did not go in full screen";
    const CaptionChoice kept = LoadCaptionChoice();
    EXPECT_FALSE(kept.full_screen);
    EXPECT_FALSE(kept.window);
    Key("t"); // as it was, for the next run
    Key("Escape");
}

} // namespace
