// The proportional layout of the real dialog: the template in pixels, the
// registrations, the integer arithmetic on the live controls, minimise,
// maximise and restore while a file plays, with screenshots of both.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <cstdio>
#include <functional>
#include <string>

#include "display.h"

namespace
{
struct TemplateRect {
    int id, x, y, w, h;
};
// The template's rectangles in dialog units.
const TemplateRect kTemplate[] = {
    {IDC_VIDEO_AREA, 0, 0, 274, 242},      {IDC_BROWSER, 274, 0, 216, 242},
    {IDC_BAR_BACKGROUND, 0, 242, 490, 32}, {IDC_REWIND, 44, 255, 33, 16},
    {IDC_PAUSE, 82, 255, 33, 16},          {IDC_PLAY, 121, 255, 33, 16},
    {IDC_STOP, 158, 255, 33, 16},          {IDC_FAST_FORWARD, 197, 255, 33, 16},
    {IDC_CLEAR_TRACK, 236, 255, 39, 16},   {IDC_SHOW_TRACK_ONLY, 281, 255, 45, 16},
    {IDC_ELAPSED, 213, 242, 32, 10},       {IDC_TOTAL, 245, 242, 29, 10},
    {IDC_SEEK_BAR, 0, 242, 213, 9},        {IDC_TELEMETRY, 330, 244, 158, 28},
};

CRect TemplatePixels(int id)
{
    CSize base = DialogBaseUnits("MS Shell Dlg", 9);
    for (const auto& t : kTemplate)
        if (t.id == id)
            return DialogUnitsToPixels(base, t.x, t.y, t.w, t.h);
    ADD_FAILURE() << "no template rect for " << id;
    return CRect();
}
} // namespace

class LayoutTest : public MainWindowTest
{
  protected:
    CRect RectOf(int id)
    {
        CRect r;
        dlg->GetDlgItem(id)->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
        return r;
    }
    void Resize(UINT type, int dx, int dy)
    {
        CSize ref = dlg->LayoutReference();
        dlg->SendMessage(
            WM_SIZE, type,
            MAKELPARAM(static_cast<WORD>(ref.cx + dx), static_cast<WORD>(ref.cy + dy)));
    }
    void ExpectTemplateRects()
    {
        for (const auto& t : kTemplate) {
            CRect r = RectOf(t.id), e = TemplatePixels(t.id);
            EXPECT_EQ(r, e) << "control " << t.id << ": " << r.left << "," << r.top << ","
                            << r.right << "," << r.bottom << " expected " << e.left << "," << e.top
                            << "," << e.right << "," << e.bottom;
        }
    }
    // Takes screenshots while the file plays until the middle of the video
    // area (half its width and height, inside the letterboxed picture of a
    // 4:3 clip at any of its sizes) shows a picture, for at most 8 s; the
    // last one stays as the artefact.
    bool WaitForPicture(const std::string& name)
    {
        gint64 deadline = g_get_monotonic_time() + 8 * G_USEC_PER_SEC;
        do {
            std::string shot = Screenshot(name);
            CRect middle = RectOf(IDC_VIDEO_AREA);
            middle.DeflateRect(middle.Width() / 4, middle.Height() / 4);
            if (Brightness(shot, middle) > 0.05)
                return true;
        } while (g_get_monotonic_time() < deadline);
        return false;
    }
    // Mean brightness (0..1) of a rectangle of the dialog's client area in a screenshot.
    double Brightness(const std::string& shot, CRect client_rect)
    {
        CRect r = client_rect;
        dlg->ClientToScreen(&r);
        char cmd[512];
        std::snprintf(cmd, sizeof cmd,
                      "convert '%s' -crop %dx%d+%d+%d -colorspace Gray -format '%%[fx:mean]' info:",
                      shot.c_str(), r.Width(), r.Height(), r.left, r.top);
        FILE* p = popen(cmd, "r");
        double v = -1;
        if (p) {
            if (std::fscanf(p, "%lf", &v) != 1)
                v = -1;
            pclose(p);
        }
        return v;
    }
};

TEST_F(LayoutTest, TemplateAndRegistrations)
{
    ExpectTemplateRects();
    CSize base = DialogBaseUnits("MS Shell Dlg", 9);
    CRect client;
    dlg->GetClientRect(&client);
    EXPECT_EQ(client.Size().cx, DialogUnitsToPixels(base, 0, 0, 491, 274).Width());
    EXPECT_EQ(client.Size().cy, DialogUnitsToPixels(base, 0, 0, 491, 274).Height());
    EXPECT_EQ(dlg->LayoutReference().cx, client.Width());

    struct Reg {
        int id, x, y, w, h;
    } expected[] = {
        {IDC_VIDEO_AREA, 0, 0, 60, 96},
        {IDC_BROWSER, 60, 0, 40, 96},
        {IDC_BAR_BACKGROUND, 0, 96, 100, 4},
        {IDC_SEEK_BAR, 0, 96, 56, 1},
        {IDC_ELAPSED, 56, 96, 2, 1},
        {IDC_TOTAL, 58, 96, 2, 1},
        {IDC_REWIND, 27, 99, 2, 1},
        {IDC_PAUSE, 30, 99, 2, 1},
        {IDC_PLAY, 33, 99, 2, 1},
        {IDC_STOP, 36, 99, 2, 1},
        {IDC_FAST_FORWARD, 39, 99, 2, 1},
        {IDC_CLEAR_TRACK, 42, 99, 2, 1},
        {IDC_SHOW_TRACK_ONLY, 45, 99, 2, 1},
        {IDC_TELEMETRY, 48, 96, 52, 4},
    };
    const auto& regs = dlg->RegisteredControls();
    ASSERT_EQ(regs.GetSize(), 14);
    for (int i = 0; i < 14; ++i) {
        const tagCONTROL* r = regs[i];
        EXPECT_EQ(r->control, dlg->GetDlgItem(expected[i].id)) << i;
        EXPECT_EQ(r->x_percent, expected[i].x) << i;
        EXPECT_EQ(r->y_percent, expected[i].y) << i;
        EXPECT_EQ(r->width_percent, expected[i].w) << i;
        EXPECT_EQ(r->height_percent, expected[i].h) << i;
        EXPECT_EQ(r->initial_rect, TemplatePixels(expected[i].id)) << i;
    }
    // The smallest size is the size after initialisation.
    MINMAXINFO mmi{};
    dlg->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    CRect outer;
    dlg->GetWindowRect(&outer);
    EXPECT_EQ(mmi.ptMinTrackSize.x, dlg->min_window_width);
    EXPECT_EQ(mmi.ptMinTrackSize.y, dlg->min_window_height);
    EXPECT_EQ(dlg->min_window_width, outer.Width());
}

TEST_F(LayoutTest, SizeChangesMoveControlsByTheirShares)
{
    struct Case {
        int dx, dy;
        int id;
        int dleft, dtop, dwidth, dheight; // expected change against the template
    } cases[] = {
        {7, 0, IDC_REWIND, 1, 0, 0, 0},          // 27 * 7 / 100 = 1
        {7, 0, IDC_PAUSE, 2, 0, 0, 0},           // 210 / 100
        {7, 0, IDC_SHOW_TRACK_ONLY, 3, 0, 0, 0}, // 315 / 100
        {7, 0, IDC_VIDEO_AREA, 0, 0, 4, 0},      // 420 / 100
        {7, 0, IDC_BROWSER, 4, 0, 2, 0},
        {7, 0, IDC_BAR_BACKGROUND, 0, 0, 7, 0},
        {100, 50, IDC_VIDEO_AREA, 0, 0, 60, 48},
        {100, 50, IDC_BROWSER, 60, 0, 40, 48},
        {100, 50, IDC_SEEK_BAR, 0, 48, 56, 0},
        {100, 50, IDC_ELAPSED, 56, 48, 2, 0},
        {100, 50, IDC_TOTAL, 58, 48, 2, 0},
        {100, 50, IDC_PLAY, 33, 49, 2, 0},
        {100, 50, IDC_BAR_BACKGROUND, 0, 48, 100, 2},
        {613, 331, IDC_FAST_FORWARD, 239, 327, 12, 3}, // 39*613/100, 99*331/100, 2*613/100, 331/100
    };
    for (const auto& c : cases) {
        Resize(SIZE_RESTORED, c.dx, c.dy);
        CRect t = TemplatePixels(c.id), r = RectOf(c.id);
        EXPECT_EQ(r.left - t.left, c.dleft) << c.id << " dx " << c.dx;
        EXPECT_EQ(r.top - t.top, c.dtop) << c.id << " dy " << c.dy;
        EXPECT_EQ(r.Width() - t.Width(), c.dwidth) << c.id << " dx " << c.dx;
        EXPECT_EQ(r.Height() - t.Height(), c.dheight) << c.id << " dy " << c.dy;
        // The engine is told the new size of the video area.
        CRect v = RectOf(IDC_VIDEO_AREA);
        EXPECT_EQ(dlg->video_width.load(), v.Width());
        EXPECT_EQ(dlg->video_height.load(), v.Height());
        EXPECT_EQ(dlg->video_area_ready.load(), 1);
    }
    // Back at the reference size every control is exactly where the template put it.
    Resize(SIZE_RESTORED, 0, 0);
    ExpectTemplateRects();

    // Minimising changes nothing, not even the ready flag.
    Resize(SIZE_RESTORED, 50, 20);
    CRect before = RectOf(IDC_PLAY);
    dlg->video_area_ready.store(0);
    Resize(SIZE_MINIMIZED, -dlg->LayoutReference().cx, -dlg->LayoutReference().cy);
    EXPECT_EQ(RectOf(IDC_PLAY), before);
    EXPECT_EQ(dlg->video_area_ready.load(), 0);
    Resize(SIZE_RESTORED, 0, 0);
    EXPECT_EQ(dlg->video_area_ready.load(), 1);

    // A registered control that has gone is skipped; the others still move.
    dlg->GetDlgItem(IDC_BAR_BACKGROUND)->DestroyWindow();
    Resize(SIZE_RESTORED, 7, 0);
    EXPECT_EQ(RectOf(IDC_REWIND).left - TemplatePixels(IDC_REWIND).left, 1);
    Resize(SIZE_RESTORED, 0, 0);
}

TEST_F(LayoutTest, MaximiseAndRestoreWhilePlaying)
{
    // A 3-minute clip, so it still plays through the slowest of builds.
    OpenThroughMenu(Fixture("gps/gps_base.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    // The picture is on screen: the video area is not black (screenshot taken
    // while it plays; bounded wait for the first picture).
    EXPECT_TRUE(WaitForPicture("playing_normal"));
    Click(IDC_PAUSE);

    dlg->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    int screen_w = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_TRUE(Wait([&] { return RectOf(IDC_BROWSER).right > screen_w * 9 / 10; }, 5000));
    ASSERT_TRUE(Wait([&] { return dlg->video_area_ready.load() == 1; }, 2000));
    // The toolkit places the video area, the page and the bar there too.
    EXPECT_TRUE(WaitLaidOut());
    CRect v = RectOf(IDC_VIDEO_AREA);
    EXPECT_EQ(dlg->video_width.load(), v.Width());
    EXPECT_EQ(dlg->video_height.load(), v.Height());
    EXPECT_GT(v.Width(), TemplatePixels(IDC_VIDEO_AREA).Width());
    Click(IDC_PLAY);
    EXPECT_TRUE(WaitForPicture("playing_maximised"));
    Click(IDC_PAUSE);

    dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(Wait([&] { return dlg->video_area_ready.load() == 1 && !dlg->IsZoomed(); }, 5000));
    EXPECT_TRUE(WaitLaidOut());
    ExpectTemplateRects();
    CRect client;
    dlg->GetClientRect(&client);
    EXPECT_EQ(client.Width(), dlg->LayoutReference().cx);
    EXPECT_EQ(client.Height(), dlg->LayoutReference().cy);
    EXPECT_EQ(dlg->video_width.load(), TemplatePixels(IDC_VIDEO_AREA).Width());
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
}

// After every change of the video area's size (maximise, restore, full screen, a
// resize from outside the program), playing or paused, the picture fills the new
// area at its display aspect and the rest of the area is black: nothing clipped to
// an older size, nothing of older pictures beside it. A paused picture comes back
// at the new size without playing on.
class VideoAreaResizeTest : public LayoutTest
{
  protected:
    struct Stats {
        double mean = -1, max = -1;
    };
    // Mean and largest brightness (0..1) of a rectangle of the client area.
    Stats Measure(const std::string& shot, CRect client_rect)
    {
        CRect r = client_rect;
        dlg->ClientToScreen(&r);
        char cmd[512];
        std::snprintf(cmd, sizeof cmd,
                      "convert '%s' -crop %dx%d+%d+%d +repage -colorspace Gray -format "
                      "'%%[fx:mean] %%[fx:maxima]' info:",
                      shot.c_str(), r.Width(), r.Height(), r.left, r.top);
        Stats s;
        if (FILE* p = popen(cmd, "r")) {
            if (std::fscanf(p, "%lf %lf", &s.mean, &s.max) != 2)
                s = Stats();
            pclose(p);
        }
        return s;
    }
    // Where the 160 x 120 picture belongs in the video area as it is now.
    CRect PictureRect()
    {
        QueuedPicture p{};
        p.width = 160;
        p.height = 120;
        p.sample_aspect = AVRational{1, 1};
        CRect v = RectOf(IDC_VIDEO_AREA);
        SDL_Rect r;
        compute_display_rect(&r, 0, 0, v.Width(), v.Height(), &p);
        return CRect(v.left + r.x, v.top + r.y, v.left + r.x + r.w, v.top + r.y + r.h);
    }
    // What is wrong with the screenshot's video area, or "" when the picture is
    // letterboxed into it: every quarter of the picture's rectangle shows picture
    // (so none is clipped away) and the bands around it are black.
    std::string Judge(const std::string& shot)
    {
        const CRect v = RectOf(IDC_VIDEO_AREA), pic = PictureRect();
        const int cx = (pic.left + pic.right) / 2, cy = (pic.top + pic.bottom) / 2;
        const CRect quarters[] = {{pic.left + 2, pic.top + 2, cx, cy},
                                  {cx, pic.top + 2, pic.right - 2, cy},
                                  {pic.left + 2, cy, cx, pic.bottom - 2},
                                  {cx, cy, pic.right - 2, pic.bottom - 2}};
        for (const CRect& q : quarters) {
            Stats s = Measure(shot, q);
            if (s.mean < 0.1)
                return "no picture in a quarter of the picture's place: mean " +
                       std::to_string(s.mean);
        }
        // The bands beside the picture, kept 2 pixels clear of its edges.
        const CRect bands[] = {{v.left, v.top, v.right, pic.top - 2},
                               {v.left, pic.bottom + 2, v.right, v.bottom},
                               {v.left, v.top, pic.left - 2, v.bottom},
                               {pic.right + 2, v.top, v.right, v.bottom}};
        for (const CRect& b : bands) {
            if (b.Width() < 2 || b.Height() < 2)
                continue;
            Stats s = Measure(shot, b);
            if (s.max > 0.02)
                return "not black beside the picture: band " + std::to_string(b.left) + "," +
                       std::to_string(b.top) + " " + std::to_string(b.Width()) + "x" +
                       std::to_string(b.Height()) + " max " + std::to_string(s.max);
        }
        return "";
    }
    // Screenshots until the video area is right (bounded); the last one stays as
    // the artefact. "" when it was right.
    std::string WaitLetterboxed(const std::string& name)
    {
        std::string why;
        for (int i = 0; i < 40; ++i) {
            why = Judge(Screenshot(name));
            if (why.empty())
                return why;
            PumpMessagesFor(100);
        }
        return why;
    }
    // A resize from outside the program, as a window manager makes it; the window
    // is moved to the screen's corner first, so that all of it is on the screenshots.
    void ResizeFromOutside(int width, int height)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        const std::string xid = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(top)));
        const std::string cmd = "xdotool windowmove " + xid + " 0 0 windowsize " + xid + " " +
                                std::to_string(width) + " " + std::to_string(height);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The video area has been laid out at that size and the engine told of it.
    bool VideoAreaIs(int width, int height)
    {
        CRect v = RectOf(IDC_VIDEO_AREA);
        return dlg->video_area_ready.load() == 1 && v.Width() == width && v.Height() == height &&
               dlg->video_width.load() == width && dlg->video_height.load() == height;
    }
};

TEST_F(VideoAreaResizeTest, PictureFillsEveryNewSizePlayingAndPaused)
{
    OpenThroughMenu(Fixture("gps/gps_base.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    EXPECT_EQ(WaitLetterboxed("resize_0_initial_playing"), "");
    const CRect initial = RectOf(IDC_VIDEO_AREA);

    struct Step {
        const char* name;
        bool paused; // the size changes while paused (else while playing)
        std::function<void()> change;
        std::function<bool()> done;
    };
    // A resize from outside gives the video area 60 % of the window's width change
    // and 96 % of its height change (the menu bar stays above the client).
    CRect outer;
    dlg->GetWindowRect(&outer);
    auto area_w = [&](int window_w) {
        return initial.Width() + 60 * (window_w - outer.Width()) / 100;
    };
    auto area_h = [&](int window_h) {
        return initial.Height() + 96 * (window_h - outer.Height()) / 100;
    };
    const Step steps[] = {
        {"maximised", true, [&] { dlg->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0); },
         [&] {
             CRect v = RectOf(IDC_VIDEO_AREA);
             return dlg->IsZoomed() && v.Width() > initial.Width() &&
                    VideoAreaIs(v.Width(), v.Height());
         }},
        {"restored", true, [&] { dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0); },
         [&] { return !dlg->IsZoomed() && VideoAreaIs(initial.Width(), initial.Height()); }},
        {"full_screen", true, [&] { dlg->SetWindowFullScreen(true); },
         [&] {
             return dlg->IsFullScreen() &&
                    VideoAreaIs(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
         }},
        {"left_full_screen", false, [&] { dlg->SetWindowFullScreen(false); },
         [&] { return !dlg->IsFullScreen() && VideoAreaIs(initial.Width(), initial.Height()); }},
        {"outside_resize", false, [&] { ResizeFromOutside(1590, 990); },
         [&] { return VideoAreaIs(area_w(1590), area_h(990)); }},
        {"outside_shrink", true, [&] { ResizeFromOutside(1200, 800); },
         [&] { return VideoAreaIs(area_w(1200), area_h(800)); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.paused) {
            Click(IDC_PAUSE);
            ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }));
        }
        s.change();
        ASSERT_TRUE(Wait(s.done, 6000));
        const std::string first =
            std::string("resize_") + s.name + (s.paused ? "_paused" : "_playing");
        EXPECT_EQ(WaitLetterboxed(first), "");
        // Then the other state at the same size.
        if (s.paused)
            Click(IDC_PLAY);
        else
            Click(IDC_PAUSE);
        ASSERT_TRUE(Wait([&] { return State() == (s.paused ? 1 : 2); }));
        const std::string second =
            std::string("resize_") + s.name + (s.paused ? "_playing" : "_paused");
        EXPECT_EQ(WaitLetterboxed(second), "");
        if (!s.paused)
            Click(IDC_PLAY);
    }
}
