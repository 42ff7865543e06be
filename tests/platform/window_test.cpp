// The window framework layer under a real GTK main loop on a private X
// server: posted messages from several threads, text set from a worker,
// dialogs built from a control table, controls bound by data exchange, input
// turned into messages, the video child window and its keys, commands passed
// on to the application object, and the test seam.
#include <gtest/gtest.h>
// After GoogleTest: X11 defines names such as None as macros.
#include <X11/Xlib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/paint_dc.h"
#include "platform/shell.h"
#include "platform/test_seam.h"
#include "platform/threads.h"
#include "platform/window_thread.h"
#include "platform/wnd.h"
#include "toolkit_wait.h"

namespace
{

constexpr UINT kTemplate = 9001;
constexpr UINT kMenu = 9002;
// Both numbers lie above WM_USER, the range left to an application's own messages, so they cannot
// meet a system message the framework sends itself.
constexpr UINT WM_TEST_POST = WM_USER + 1;
constexpr UINT WM_TEST_SEND = WM_USER + 2;

// A custom control: paints one colour, records its input.
class Probe : public CStatic
{
  public:
    // The three parts differ, so a swap of red and blue on the way to the screen would show in the
    // paint test.
    COLORREF colour = RGB(10, 200, 30);
    // Handlers append in the order they run; the tests compare that order, leaving out "paint"
    // where repaints may come in between.
    std::vector<std::string> log;
    // Returned for WM_GETDLGCODE. A test sets it to 0 to see the arrow keys stay away from the
    // control.
    UINT dlg_code = DLGC_WANTARROWS;

  protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(r, colour);
        log.push_back("paint");
    }
    afx_msg void OnLButtonDown(UINT flags, CPoint p)
    {
        // Capture is taken on the press so that OnLButtonUp can find this control as its holder.
        // Both calls come before the log entry, which is why "setfocus" stands ahead of "down" in
        // the log.
        SetCapture();
        SetFocus();
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y) +
                      ((flags & MK_LBUTTON) ? " L" : ""));
        CStatic::OnLButtonDown(flags, p);
    }
    afx_msg void OnMouseMove(UINT flags, CPoint p)
    {
        log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y) +
                      ((flags & MK_LBUTTON) ? " L" : ""));
    }
    afx_msg void OnLButtonUp(UINT flags, CPoint p)
    {
        // Asked before ReleaseCapture, which would make the answer "other" every time.
        log.push_back(std::string("up capture=") + (GetCapture() == this ? "me" : "other"));
        ReleaseCapture();
        CStatic::OnLButtonUp(flags, p);
    }
    afx_msg UINT OnGetDlgCode() { return dlg_code; }
    // Logs the key and does not call the base class, so every key that gets this far counts as
    // taken.
    afx_msg void OnKeyDown(UINT key, UINT, UINT) { log.push_back("key " + std::to_string(key)); }
    afx_msg void OnSetFocus(CWnd*) { log.push_back("setfocus"); }
    afx_msg void OnKillFocus(CWnd*) { log.push_back("killfocus"); }
    DECLARE_MESSAGE_MAP()
};

// A handler runs only if it has an entry here; one that is declared in the class but left out of
// the map compiles and is never called.
BEGIN_MESSAGE_MAP(Probe, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

struct Posted {
    // Taken inside the handler, so it names the thread the message was handled on. The thread that
    // posted it is known by sender, its index from 0 to 3, and seq is that thread's own running
    // count.
    std::thread::id thread;
    WPARAM sender;
    LPARAM seq;
};

class TestDialog : public CDialogEx
{
  public:
    TestDialog() : CDialogEx(kTemplate) {}
    Probe probe;
    CStatic label;
    std::vector<Posted> posted;
    std::vector<std::string> events;
    int init_calls = 0;
    // Written on the window thread and polled by the worker in the DoModal test, hence atomic; the
    // plain fields around it are for the window thread.
    std::atomic<bool> initialised{false}; // for a worker thread: the window exists
    bool end_in_init = false;
    // WM_KEYDOWN as the dialog gets it: the key, whether Control was down.
    std::vector<std::pair<UINT, bool>> keys;
    bool take_keys = true;      // false: the keys go to default processing
    bool stretch_probe = false; // WM_SIZE gives the probe the client's width
    CRect probe_rect;           // the probe's template rectangle

  protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        // Binds the two members to the controls built from the template. From then on messages for
        // 1012 run the handlers of probe, and label can be used in place of GetDlgItem(1013).
        CDialogEx::DoDataExchange(dx);
        DDX_Control(dx, 1012, probe);
        DDX_Control(dx, 1013, label);
    }
    BOOL OnInitDialog() override
    {
        // Goes first: the base class runs the data exchange, and until then probe has no window
        // whose rectangle could be read.
        CDialogEx::OnInitDialog();
        ++init_calls;
        // GetWindowRect answers in screen coordinates; the next call turns them into the dialog's
        // client coordinates, the ones MoveWindow takes.
        probe.GetWindowRect(&probe_rect);
        ScreenToClient(&probe_rect);
        // Set once the controls are bound and measured, so a worker that sees it true can post to
        // a finished dialog.
        initialised = true;
        // Ends the dialog before its loop has handled anything; DoModal must still return the 77.
        if (end_in_init)
            EndDialog(77);
        return TRUE;
    }
    LRESULT OnPost(WPARAM wp, LPARAM lp)
    {
        posted.push_back({std::this_thread::get_id(), wp, lp});
        return 0;
    }
    LRESULT OnSend(WPARAM wp, LPARAM lp)
    {
        // Gives the sum so that the reply proves both parameters arrived: 40 and 2 come back as
        // 42.
        return static_cast<LRESULT>(wp + static_cast<WPARAM>(lp));
    }
    void OnPlay() { events.push_back("play"); }
    void OnMenuOpen() { events.push_back("menu"); }
    void OnPathChanged()
    {
        // Reads the text back from the control, which shows that the change is already in place
        // when the notification arrives.
        CString t;
        GetDlgItemText(1016, t);
        events.push_back("changed " + t.str());
    }
    void OnCancel() override
    {
        // Logged before the base class ends the dialog, so the entry is there when DoModal
        // returns.
        events.push_back("cancel");
        CDialogEx::OnCancel();
    }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        // The type is written as a number: 0 for restored, 2 for maximised. The maximise test
        // waits for entries such as "size 2 " followed by the new size.
        events.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" +
                         std::to_string(cy));
        CDialogEx::OnSize(type, cx, cy);
        // Keeps the probe's left edge and height and moves its right edge to the client's: with
        // left 0 and a client 900 wide it becomes 900 wide. A minimised window is left out, as it
        // has no useful client size.
        if (stretch_probe && type != SIZE_MINIMIZED)
            probe.MoveWindow(probe_rect.left, probe_rect.top, cx - probe_rect.left,
                             probe_rect.Height(), TRUE);
    }
    afx_msg void OnSysCommand(UINT id, LPARAM lp)
    {
        // The low four bits of a WM_SYSCOMMAND id are used by the system, so they are masked off
        // before the id is logged or compared.
        events.push_back("syscommand " + std::to_string(id & 0xFFF0));
        // A stretched probe would hold the window at its size: back first.
        if (stretch_probe && (id & 0xFFF0) == SC_RESTORE)
            probe.MoveWindow(probe_rect.left, probe_rect.top, probe_rect.Width(),
                             probe_rect.Height(), TRUE);
        CDialogEx::OnSysCommand(id, lp);
    }
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info)
    {
        // The smallest size in pixels the user may drag the window to.
        info->ptMinTrackSize = CPoint(300, 200);
        CDialogEx::OnGetMinMaxInfo(info);
    }
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags)
    {
        // GetKeyState is negative while the key is down. It is read inside the handler because it
        // tells the state that belongs to the message being handled.
        keys.push_back({key, GetKeyState(VK_CONTROL) < 0});
        // Calling the base class is how the dialog declines a key; the video key test then expects
        // the toolkit to report it as unused.
        if (!take_keys)
            CDialogEx::OnKeyDown(key, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialogEx)
ON_MESSAGE(WM_TEST_POST, OnPost)
ON_MESSAGE(WM_TEST_SEND, OnSend)
ON_BN_CLICKED(1007, OnPlay)
ON_COMMAND(32777, OnMenuOpen)
ON_EN_CHANGE(1016, OnPathChanged)
ON_WM_SIZE()
ON_WM_SYSCOMMAND()
ON_WM_GETMINMAXINFO()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// The application object: the commands a dialog has no handler for come here.
constexpr UINT kAppCommand = 32790;
class TestApp : public CWinApp
{
  public:
    std::vector<std::string> events;
    CString GetHelpText() const override { return "help for the test"; }

  protected:
    void OnAppCommand() { events.push_back("app command"); }
    // Has the same command number as the dialog's OnMenuOpen. If it ever runs while the dialog is
    // asked first, "app menu" turns up in the events and the routing test fails.
    void OnMenuOpen() { events.push_back("app menu"); }
    DECLARE_MESSAGE_MAP()
};

// ID_HELP is mapped to the base class's handler, which shows what GetHelpText returns; F1 arrives
// here as that command.
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
ON_COMMAND(kAppCommand, OnAppCommand)
ON_COMMAND(32777, OnMenuOpen)
END_MESSAGE_MAP()

class WindowTest : public ::testing::Test
{
  protected:
    // Runs once, before the first test of the suite. The toolkit must be started and the menu and
    // template registered before a test calls Create or DoModal with kTemplate.
    static void SetUpTestSuite()
    {
        // An argument list as main would get it: the name in a writable array, a null pointer at
        // the end, and a separate argv, since the call takes its address and may move it.
        int argc = 1;
        char name[] = "window_test";
        char* args[] = {name, nullptr};
        char** argv = args;
        ASSERT_TRUE(AfxWinInit(&argc, &argv));
        // 32777 is the command both the dialog and the application have a handler for; the tests
        // send it themselves and do not open the menu.
        RegisterMenu(kMenu, {{"主菜单", {{32777, "打开文件"}, {32782, "退出"}}}});
        // Positions and sizes are in dialog units, so their pixel size depends on the font named
        // here. Controls 1013 and 1016 lack WS_VISIBLE and start hidden, which the test of text
        // set from a worker relies on.
        RegisterDialogTemplate(
            kTemplate,
            DialogTemplate{"Test",
                           200,
                           120,
                           "MS Shell Dlg",
                           9,
                           kMenu,
                           {
                               {1001, ControlKind::Video, nullptr, 0, 0, 100, 60, WS_VISIBLE},
                               {1007, ControlKind::Button, "播放", 110, 10, 33, 16, WS_VISIBLE},
                               {1012, ControlKind::Picture, nullptr, 0, 70, 100, 10, WS_VISIBLE},
                               {1013, ControlKind::Static, "00:00:00/", 110, 70, 40, 10, SS_RIGHT},
                               {1016, ControlKind::Edit, "", 110, 90, 60, 14, 0},
                           }});
    }
};

// The events as one line, for a failure message.
std::string Joined(const std::vector<std::string>& events)
{
    std::string s;
    for (const auto& e : events)
        s += e + "; ";
    return s;
}

// The widget of a control, for looking at what the toolkit shows.
GtkWidget* WidgetOf(CWnd* dlg, int id)
{
    // Gives null for an id the dialog does not have, so callers can assert on the widget.
    return dlg->GetDlgItem(id) ? dlg->GetDlgItem(id)->GetWidget() : nullptr;
}

TEST_F(WindowTest, PostedMessagesFromFourThreadsArriveInPerThreadOrderOnTheWindowThread)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    constexpr int kThreads = 4, kPerThread = 2000;
    // Copied before the threads start and used after DestroyWindow: the threads need no access to
    // the dialog object, and the last check needs the old value.
    HWND hwnd = dlg.GetSafeHwnd();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([hwnd, t] {
            for (int i = 0; i < kPerThread; ++i)
                ::PostMessage(hwnd, WM_TEST_POST, static_cast<WPARAM>(t), i);
        });
    }
    // The window thread handles no messages while it joins, so posting must not wait for the
    // receiver: all 8000 messages are queued before the loop below runs.
    for (auto& th : threads)
        th.join();
    ASSERT_TRUE(
        PumpMessagesUntil([&] { return dlg.posted.size() == kThreads * kPerThread; }, 10000));
    // The sequence number expected next from each thread. Messages of different threads may mix
    // freely: 0 of thread 1 may come before or after 0 of thread 0, but 1 of a thread must follow
    // its own 0.
    std::vector<LPARAM> next(kThreads, 0);
    for (const Posted& p : dlg.posted) {
        EXPECT_EQ(p.thread, std::this_thread::get_id());
        // Stops the test before a bad sender could index past the end of next.
        ASSERT_LT(p.sender, static_cast<WPARAM>(kThreads));
        ASSERT_EQ(p.seq, next[p.sender]) << "thread " << p.sender;
        ++next[p.sender];
    }
    // SendMessage from another thread runs the handler on the window thread.
    std::atomic<LRESULT> sent{0};
    // Unlike a post, this waits for the handler's answer, so the window thread has to pump before
    // it joins; joining first would leave both threads waiting for each other. The expected answer
    // is not zero, which lets the loop below use zero for "not yet".
    std::thread sender([&] { sent = ::SendMessage(hwnd, WM_TEST_SEND, 40, 2); });
    ASSERT_TRUE(PumpMessagesUntil([&] { return sent.load() != 0; }, 5000));
    sender.join();
    EXPECT_EQ(sent.load(), 42);
    dlg.DestroyWindow();
    // A stale handle takes nothing.
    EXPECT_FALSE(::PostMessage(hwnd, WM_TEST_POST, 0, 0));
}

TEST_F(WindowTest, TextAndVisibilitySetFromAWorkerShowUp)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    GtkWidget* label = WidgetOf(&dlg, 1013);
    ASSERT_TRUE(label && GTK_IS_LABEL(label));
    EXPECT_FALSE(gtk_widget_get_visible(label)); // hidden in the template
    // One change goes through the bound member and one through GetDlgItem, so both ways to the
    // same control are used off the window thread.
    std::thread worker([&] {
        dlg.label.SetWindowText("01:02:03/");
        dlg.GetDlgItem(1013)->ShowWindow(SW_SHOW);
    });
    // Joined without pumping, so neither call may wait for the window thread. The widget itself
    // changes later, when the loop below runs.
    worker.join();
    ASSERT_TRUE(PumpMessagesUntil([&] { return gtk_widget_get_visible(label); }, 5000));
    // Looks at the toolkit's label first and then asks the framework, as the two keep the text
    // separately and must agree.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "01:02:03/");
    CString text;
    dlg.GetDlgItemText(1013, text);
    EXPECT_EQ(text, "01:02:03/");
    EXPECT_TRUE(dlg.label.IsWindowVisible());
}

TEST_F(WindowTest, ControlsSitAtTheirTemplateRectanglesInDialogUnits)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    // The toolkit lays the controls out where the layer says they are.
    EXPECT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    CSize base = DialogBaseUnits("MS Shell Dlg", 9);
    // Guards the comparisons that follow: with base units near zero every rectangle would shrink
    // to nothing and they would prove little.
    ASSERT_GT(base.cx, 3);
    ASSERT_GT(base.cy, 8);
    CRect client;
    dlg.GetClientRect(&client);
    // The 200 by 120 of the template are the client area, without the frame or title bar.
    EXPECT_EQ(client, DialogUnitsToPixels(base, 0, 0, 200, 120));
    struct Case {
        int id, x, y, cx, cy;
    } cases[] = {{1001, 0, 0, 100, 60}, {1007, 110, 10, 33, 16}, {1012, 0, 70, 100, 10}};
    for (const Case& c : cases) {
        CRect r;
        dlg.GetDlgItem(c.id)->GetWindowRect(&r);
        // Template rectangles are relative to the dialog's client area, so the screen rectangle is
        // converted before it is compared.
        dlg.ScreenToClient(&r);
        EXPECT_EQ(r, DialogUnitsToPixels(base, c.x, c.y, c.cx, c.cy)) << c.id;
    }
    GtkAllocation a;
    gtk_widget_get_allocation(WidgetOf(&dlg, 1012), &a);
    CRect px = DialogUnitsToPixels(base, 0, 70, 100, 10);
    EXPECT_EQ(a.width, px.Width());
    EXPECT_EQ(a.height, px.Height());
    // Moving keeps both views in step: the layer's at once, the toolkit's
    // by the next frame.
    dlg.probe.MoveWindow(5, 6, 70, 12);
    CRect r;
    dlg.probe.GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(5, 6, 75, 18));
    // The allocation read below is the toolkit's and still has the old width until a frame has
    // gone through.
    ASSERT_TRUE(wayloom_test::WaitForFrame(WidgetOf(&dlg, 1012)));
    EXPECT_TRUE(wayloom_test::PlacedAtItsRect(&dlg.probe));
    gtk_widget_get_allocation(WidgetOf(&dlg, 1012), &a);
    EXPECT_EQ(a.width, 70);
}

TEST_F(WindowTest, CommandsMenuAndEditChangeReachTheirHandlers)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    gtk_button_clicked(GTK_BUTTON(WidgetOf(&dlg, 1007)));
    // A zero in the high word marks a command from a menu and not a control's notification.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(32777, 0), 0);
    dlg.GetDlgItem(1016)->SetWindowText("/tmp/a.mp4");
    // Nothing is pumped before this line, so all three handlers must have run inside the calls
    // that caused them, in that order.
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"play", "menu", "changed /tmp/a.mp4"}));
}

TEST_F(WindowTest, DoModalReturnsOnlyWhenTheDialogEnds)
{
    {
        TestDialog dlg;
        // Ended from a posted message, as a worker would.
        std::thread worker([&] {
            // Posting earlier would find no window, and the close would be lost with DoModal still
            // running.
            while (!dlg.initialised)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            dlg.PostMessage(WM_CLOSE);
        });
        INT_PTR r = dlg.DoModal();
        worker.join();
        // WM_CLOSE goes through OnCancel, so closing the window and cancelling give the same
        // result.
        EXPECT_EQ(r, IDCANCEL);
        EXPECT_EQ(dlg.events.back(), "cancel");
        EXPECT_EQ(dlg.init_calls, 1);
        // After DoModal both the dialog and the control bound to it have let go of their handles,
        // so a late call cannot reach a window that is gone.
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
        EXPECT_EQ(dlg.probe.GetSafeHwnd(), nullptr);
    }
    {
        TestDialog dlg;
        dlg.end_in_init = true;
        EXPECT_EQ(dlg.DoModal(), 77);
    }
    {
        // No template is registered under this number, so no window can be made and DoModal
        // reports -1 without waiting.
        CDialog missing(4242);
        EXPECT_EQ(missing.DoModal(), -1);
    }
}

TEST_F(WindowTest, PaintGoesThroughThePaintContextToTheScreen)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    ASSERT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    GtkWidget* w = WidgetOf(&dlg, 1012);
    CRect r;
    dlg.probe.GetClientRect(&r);
    // An image of exactly the control's size stands in for the screen, which makes the pixels
    // readable without depending on what covers the window.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.Width(), r.Height());
    cairo_t* cr = cairo_create(img);
    gtk_widget_draw(w, cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing; its surface must be flushed before the pixels are read
    // directly.
    cairo_surface_flush(img);
    const uint8_t* px = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    // Rows are stride bytes apart, which can be more than four times the width. The mask drops the
    // top byte, which this pixel format leaves undefined.
    auto at = [&](int x, int y) {
        return *reinterpret_cast<const uint32_t*>(px + y * stride + x * 4) & 0xFFFFFF;
    };
    EXPECT_EQ(at(0, 0), 0x0AC81Eu); // RGB(10, 200, 30) as 0xRRGGBB
    // The opposite corner shows that the fill covers the whole client rectangle, with no row or
    // column missing at the edge.
    EXPECT_EQ(at(r.Width() - 1, r.Height() - 1), 0x0AC81Eu);
    cairo_surface_destroy(img);
    // Tells the control's own OnPaint from a background that happens to have the same colour.
    EXPECT_NE(std::find(dlg.probe.log.begin(), dlg.probe.log.end(), "paint"), dlg.probe.log.end());
}

// Sends a toolkit event to a widget as the X server would deliver it.
void SendButton(GtkWidget* w, GdkEventType type, double x, double y, guint state)
{
    GdkEvent* e = gdk_event_new(type);
    // gdk_event_free releases the event's window, so the event needs a reference of its own;
    // without it the widget's window would lose one with every event sent.
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
    e->button.x = x;
    e->button.y = y;
    e->button.button = 1;
    e->button.state = state;
    // A synthetic event has no device; the seat's pointer is filled in for handlers that ask which
    // device it came from.
    gdk_event_set_device(
        e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // Runs the widget's handlers before it returns, so the caller can look at the results without
    // pumping.
    gtk_widget_event(w, e);
    gdk_event_free(e);
}

void SendMotion(GtkWidget* w, double x, double y, guint state)
{
    GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
    e->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
    e->motion.x = x;
    e->motion.y = y;
    e->motion.state = state;
    gdk_event_set_device(
        e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(w, e);
    gdk_event_free(e);
}

// Returns whether a handler took the key.
gboolean SendKey(GtkWidget* w, guint keyval, guint state = 0)
{
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
    // Only the key value and the modifiers are set, no hardware key code, so the key must be
    // recognised from these two.
    e->key.keyval = keyval;
    e->key.state = state;
    gdk_event_set_device(
        e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gboolean used = gtk_widget_event(w, e);
    gdk_event_free(e);
    return used;
}

TEST_F(WindowTest, MouseKeysAndFocusBecomeMessagesOfTheBoundControl)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    ASSERT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    GtkWidget* w = WidgetOf(&dlg, 1012);
    // Checks the binding from all sides before any input: the handle leads to the member object
    // itself and not to a temporary wrapper, and its id and parent are right.
    ASSERT_EQ(CWnd::FromHandle(dlg.probe.GetSafeHwnd()), &dlg.probe);
    EXPECT_EQ(dlg.probe.GetDlgCtrlID(), 1012);
    EXPECT_EQ(dlg.probe.GetParent(), &dlg);
    EXPECT_EQ(dlg.GetDlgItem(1012), &dlg.probe);

    dlg.probe.log.clear();
    // As X reports it, the state holds the buttons from before the event: none on the press,
    // button 1 on the move and the release. The press must nevertheless reach the handler with
    // MK_LBUTTON set.
    SendButton(w, GDK_BUTTON_PRESS, 12, 5, 0);
    SendMotion(w, 30, 4, GDK_BUTTON1_MASK);
    SendButton(w, GDK_BUTTON_RELEASE, 30, 4, GDK_BUTTON1_MASK);
    PumpMessagesFor(100);
    std::vector<std::string> input;
    // Repaints can fall anywhere between the input messages, so they are taken out before
    // positions are compared.
    for (const auto& s : dlg.probe.log)
        if (s != "paint")
            input.push_back(s);
    ASSERT_GE(input.size(), 4u);
    // The handler takes the focus before it logs the press: WM_SETFOCUS
    // arrives inside SetFocus, as it does on the original platform.
    EXPECT_EQ(input[0], "setfocus");
    EXPECT_EQ(input[1], "down 12,5 L");
    EXPECT_EQ(input[2], "move 30,4 L");
    EXPECT_EQ(input[3], "up capture=me");
    // The release handler gave up the capture, while the focus taken on the press stays.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.probe);

    // Keys: page keys always, arrows only while the control wants them.
    struct KeyCase {
        guint keyval;
        UINT dlg_code;
        bool delivered;
        UINT vk;
    } keys[] = {
        {GDK_KEY_Page_Up, DLGC_WANTARROWS, true, VK_PRIOR}, {GDK_KEY_End, 0, true, VK_END},
        {GDK_KEY_Left, DLGC_WANTARROWS, true, VK_LEFT},     {GDK_KEY_Left, 0, false, VK_LEFT},
        {GDK_KEY_Down, DLGC_WANTARROWS, true, VK_DOWN},
    };
    for (const KeyCase& k : keys) {
        dlg.probe.log.clear();
        // The control is asked again for each key, so changing the field is enough: Left is
        // delivered with DLGC_WANTARROWS and held back with 0, while End arrives even with 0.
        dlg.probe.dlg_code = k.dlg_code;
        SendKey(w, k.keyval);
        bool got = std::find(dlg.probe.log.begin(), dlg.probe.log.end(),
                             "key " + std::to_string(k.vk)) != dlg.probe.log.end();
        EXPECT_EQ(got, k.delivered) << k.keyval;
    }
}

TEST_F(WindowTest, CommandsTheDialogDoesNotHandleGoOnToTheApplicationAndF1IsHelp)
{
    // Constructing the object makes it the one AfxGetApp returns; the routing looks it up there.
    TestApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    // Records message boxes and answers them, so the help text does not open a real box that would
    // hold up the test.
    DialogSeam seam;
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    ASSERT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    // The dialog's own handler first: the application's is not asked.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(32777, 0), 0);
    // MAKEWPARAM packs two 16-bit halves, the command number low and the notification code high;
    // the dialog has no entry for this number.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(kAppCommand), 0), 0);
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"menu"}));
    EXPECT_EQ(app.events, (std::vector<std::string>{"app command"}));
    // A command nobody handles does nothing; a control notification stays
    // with the dialog.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(32799, 0), 0);
    // The same number as above, now with a notification code in the high word. The application's
    // count must stay at 1, which proves that the code decides and not the number.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(kAppCommand), EN_CHANGE), 0);
    EXPECT_EQ(app.events.size(), 1u);
    EXPECT_TRUE(seam.MessageBoxes().empty());

    // F1 wherever the focus is (here the custom control, which takes every
    // key it is given) is the help command, and the base handler shows the
    // application's help text.
    dlg.probe.SetFocus();
    // The key goes to the top-level window, where the toolkit delivers keys first, and not
    // straight to the probe; this way the test covers the step that must catch F1 before the
    // focused control does.
    GtkWidget* top = gtk_widget_get_toplevel(WidgetOf(&dlg, 1012));
    SendKey(top, GDK_KEY_F1);
    auto boxes = seam.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "help for the test");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(
        std::count(dlg.probe.log.begin(), dlg.probe.log.end(), "key " + std::to_string(VK_F1)), 0);
    // Showing help must not end or close the dialog.
    EXPECT_TRUE(dlg.IsRunning());
}

TEST_F(WindowTest, VideoChildKeysReachTheDialogAndKeysItLeavesGoToTheToolkit)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    // The video control needs a window of its own on the X server, so that something outside the
    // toolkit can use it by its id.
    ASSERT_NE(dlg.GetDlgItem(1001)->GetNativeWindowId(), 0ul);
    ASSERT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    GtkWidget* video = WidgetOf(&dlg, 1001);
    EXPECT_TRUE(gtk_widget_get_can_focus(video));

    struct VideoKeyCase {
        guint keyval;
        guint state;
        // Copied into take_keys for the row. With Left and false the dialog sees the key but
        // passes it on, so it is delivered and still unused.
        bool take;      // the dialog's handler keeps the key
        bool delivered; // WM_KEYDOWN reached the dialog
        UINT vk;
        bool control; // GetKeyState(VK_CONTROL) down in the handler
    } cases[] = {
        {GDK_KEY_space, 0, true, true, VK_SPACE, false},
        {GDK_KEY_Right, 0, true, true, VK_RIGHT, false},
        {GDK_KEY_p, 0, true, true, 'P', false},
        {GDK_KEY_P, GDK_SHIFT_MASK, true, true, 'P', false},
        {GDK_KEY_Page_Down, 0, true, true, VK_NEXT, false},
        {GDK_KEY_s, GDK_CONTROL_MASK, true, true, 'S', true},
        {GDK_KEY_Left, 0, false, true, VK_LEFT, false},
        {GDK_KEY_Tab, 0, true, false, VK_TAB, false},
        {GDK_KEY_Return, 0, true, false, VK_RETURN, false},
        {GDK_KEY_Escape, 0, true, false, VK_ESCAPE, false},
        {GDK_KEY_exclam, 0, true, false, 0, false}, // no virtual key
    };
    for (const VideoKeyCase& k : cases) {
        // Emptied for each row, so that one entry means this key arrived exactly once.
        dlg.keys.clear();
        dlg.take_keys = k.take;
        gboolean used = SendKey(video, k.keyval, k.state);
        if (k.delivered) {
            // Must hold before keys[0] is read. Both p and Shift+P are expected as 'P', because a
            // virtual key names the key and not the character.
            ASSERT_EQ(dlg.keys.size(), 1u) << k.keyval;
            EXPECT_EQ(dlg.keys[0].first, k.vk) << k.keyval;
            EXPECT_EQ(dlg.keys[0].second, k.control) << k.keyval;
        } else {
            EXPECT_TRUE(dlg.keys.empty()) << k.keyval;
        }
        // The toolkit handles what the dialog left to default processing.
        EXPECT_EQ(used != FALSE, k.delivered && k.take) << k.keyval;
    }
    // Return and Escape were among the keys, sent to the video child; neither may have ended the
    // dialog.
    EXPECT_TRUE(dlg.IsRunning());
}

TEST_F(WindowTest, VideoChildGivesANativeWindowWhoseButtonsAnotherClientCanSelect)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    unsigned long xid = dlg.GetDlgItem(1001)->GetNativeWindowId();
    ASSERT_NE(xid, 0ul);
    ASSERT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    // A second client (SDL opens its own connection) selects button presses:
    // X allows it only when nobody else has.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    // Static because Xlib takes a plain function pointer, so the handler below cannot capture a
    // local variable. It is reset in case the test runs more than once in a process.
    static int x_error;
    x_error = 0;
    // Xlib's default handler ends the process on an error; this one keeps the code so that the
    // test can report it.
    auto old = XSetErrorHandler([](Display*, XErrorEvent* e) -> int {
        x_error = e->error_code;
        return 0;
    });
    XSelectInput(other, static_cast<Window>(xid),
                 ButtonPressMask | ButtonReleaseMask | ExposureMask);
    // Requests are buffered and errors come back later. The round trip makes sure a refusal has
    // arrived while the test's handler is still installed.
    XSync(other, False);
    XSetErrorHandler(old);
    EXPECT_EQ(x_error, 0) << "button events are already selected on the video window";
    XCloseDisplay(other);
}

TEST_F(WindowTest, MaximiseAndRestoreWithoutAWindowManagerReachTheDialog)
{
    TestDialog dlg;
    // Set before Create, so the probe follows the client width from the first size message on.
    dlg.stretch_probe = true;
    ASSERT_TRUE(dlg.Create(kTemplate));
    ASSERT_TRUE(wayloom_test::WaitLaidOut(&dlg));
    CRect before;
    dlg.GetClientRect(&before);
    // Drops the messages from creating the window, so that the first event below is the system
    // command.
    dlg.events.clear();
    dlg.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            CRect c;
            dlg.GetClientRect(&c);
            // The margin of 100 pixels tells a maximised window from a small adjustment of its
            // size.
            return c.Width() > before.Width() + 100;
        },
        5000));
    EXPECT_TRUE(dlg.IsZoomed());
    EXPECT_EQ(dlg.events.front(), "syscommand " + std::to_string(SC_MAXIMIZE));
    // Finding the text at position 0 is a test for how the entry begins; the size after it depends
    // on the screen. Waiting on the last entry lets earlier size messages pass.
    ASSERT_TRUE(PumpMessagesUntil([&] { return dlg.events.back().rfind("size 2 ", 0) == 0; }, 5000))
        << Joined(dlg.events);
    // The control WM_SIZE moved is where the dialog put it, in the toolkit too,
    // though the move came while the toolkit was laying the window out.
    CRect client, probe;
    dlg.GetClientRect(&client);
    dlg.probe.GetClientRect(&probe);
    // The width OnSize gives the probe: from its template left edge to the client's right edge.
    EXPECT_EQ(probe.Width(), client.Width() - dlg.probe_rect.left);
    EXPECT_TRUE(wayloom_test::WaitLaidOut(&dlg)) << wayloom_test::LayoutDifferences(&dlg);
    dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    // Type 0 is a restored window. The text carries the size measured before maximising, so the
    // wait ends only when the dialog has heard of exactly that size.
    const std::string restored =
        "size 0 " + std::to_string(before.Width()) + "x" + std::to_string(before.Height());
    ASSERT_TRUE(PumpMessagesUntil([&] { return dlg.events.back() == restored; }, 5000));
    EXPECT_FALSE(dlg.IsZoomed());
    CRect after;
    dlg.GetClientRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(wayloom_test::WaitLaidOut(&dlg)) << wayloom_test::LayoutDifferences(&dlg);
}

TEST_F(WindowTest, SeamAnswersBoxesAndFileDialogsFromAnyThreadAndRecordsThem)
{
    DialogSeam seam;
    // Queued before the worker asks; the box then returns this answer at once. Were none waiting,
    // the default OK would come back and the check for IDCANCEL would fail.
    seam.QueueMessageBoxAnswer(IDCANCEL);
    int answer = 0;
    std::thread worker(
        [&] { answer = AfxMessageBox("确定要退出吗？", MB_OKCANCEL | MB_ICONINFORMATION); });
    // The window thread joins without pumping, so an answered box must not need it.
    worker.join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(AfxMessageBox("没有找到该文件！"), IDOK); // no answer queued: OK
    auto boxes = seam.MessageBoxes();
    // Both calls are recorded in the order made, the one from the worker first; the size is
    // asserted before the entries are indexed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "确定要退出吗？");
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONINFORMATION);
    EXPECT_EQ(boxes[0].origin, BoxOrigin::Application);
    EXPECT_EQ(boxes[1].text, "没有找到该文件！");

    const char* filter =
        "视频文件(*.mp4/3gp/avi/flv)|*.mp4;*.MP4;*.3gp;*.3GP;*.avi;*.AVI;*.flv;*.FLV||";
    // Answers are used in the order queued: the first goes to chosen, the second to cancelled.
    seam.QueueFileDialogAnswer("/media/clip one.mp4");
    seam.QueueFileDialogAnswer("");
    CFileDialog chosen(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    ASSERT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(chosen.GetPathName(), "/media/clip one.mp4");
    // Only the part after the last slash, with the blank in the name kept.
    EXPECT_EQ(chosen.GetFileName(), "clip one.mp4");
    CFileDialog cancelled(TRUE, nullptr, nullptr, 0, filter);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPathName(), "");
    ASSERT_EQ(seam.FileDialogs().size(), 2u);
    // The filter is recorded as it was passed in, before it is split into patterns.
    EXPECT_EQ(seam.FileDialogs()[0].filter, filter);
}

TEST(FileFilter, SplitsTheFilterStringIntoDescriptionsAndPatterns)
{
    struct Case {
        const char* filter;
        // Descriptions and patterns alternate between the bars, and semicolons part the patterns;
        // "*.b; *.c" gives "*.c" without its blank. The closing bars may be missing, as in "No
        // end|*.x". In the row with empty patterns neither the first entry nor B is returned.
        std::vector<FileFilter> want;
    } cases[] = {
        {"视频文件(*.mp4/3gp/avi/flv)|*.mp4;*.MP4;*.3gp;*.3GP;*.avi;*.AVI;*.flv;*.FLV||",
         {{"视频文件(*.mp4/3gp/avi/flv)",
           {"*.mp4", "*.MP4", "*.3gp", "*.3GP", "*.avi", "*.AVI", "*.flv", "*.FLV"}}}},
        {"A|*.a|B|*.b; *.c||", {{"A", {"*.a"}}, {"B", {"*.b", "*.c"}}}},
        {"No end|*.x", {{"No end", {"*.x"}}}},
        {"Empty patterns||B|*.b||", {}}, // an empty field ends the list
        {"", {}},
    };
    for (const Case& c : cases) {
        auto got = ParseFileFilter(c.filter);
        // Asserted, since the loop below indexes both lists by the length of one.
        ASSERT_EQ(got.size(), c.want.size()) << c.filter;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].description, c.want[i].description);
            EXPECT_EQ(got[i].patterns, c.want[i].patterns);
        }
    }
}

TEST(Shell, PathFileExistsTellsFilesAndFoldersFromNothing)
{
    // A writable array, because mkstemp puts the name it made in place of the six X.
    char path[] = "/tmp/wayloom_exists_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the descriptor is closed; the empty file stays and is what the next check finds.
    close(fd);
    EXPECT_TRUE(PathFileExistsA(path));
    EXPECT_TRUE(PathFileExistsA("/tmp"));
    // The same path is asked again once the file is gone, so the answer must come from the disk
    // each time.
    unlink(path);
    EXPECT_FALSE(PathFileExistsA(path));
    EXPECT_FALSE(PathFileExistsA(""));
    EXPECT_FALSE(PathFileExistsA(nullptr));
}

// The exit code tells how the pause ended: 7 when the event cut it short, 9 when the full time ran
// out.
UINT WorkerProc(LPVOID p)
{
    auto* stop = static_cast<CEvent*>(p);
    // A ten-second pause that ends as soon as the event is set.
    return stop->Wait(10000) ? 7u : 9u;
}

TEST(Threads, AWorkerGetsItsArgumentAndItsPauseCanBeCutShort)
{
    // The worker uses this event through a bare pointer, so the event must live until WaitForEnd
    // has seen the thread finish.
    CEvent stop;
    CWinThread* t = AfxBeginThread(WorkerProc, &stop);
    ASSERT_NE(t, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(t->GetExitCode(&code));
    // Holds because the worker cannot return before the event is set, short of its ten seconds
    // running out.
    EXPECT_EQ(code, STILL_ACTIVE);
    stop.SetEvent();
    // Half the worker's pause: a thread that slept on regardless of the event would not end in
    // time.
    ASSERT_TRUE(t->WaitForEnd(5000));
    t->GetExitCode(&code);
    EXPECT_EQ(code, 7u);
    // The thread object is the caller's to delete, and only after the thread has ended and its
    // exit code has been read.
    delete t;
}

} // namespace
