// F1 in the real dialog: the dialog has no handler for the help command, so
// it goes on to the application object, whose map routes it to the help
// handler; the box shows the window's keys in the interface's language (not
// the command line's English usage), and the dialog (and a playback in it)
// keeps running. The real box on the screen: within a 1000-pixel screen, its
// button on it, the two columns lined up.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <set>
#include <vector>

#include "help_text.h"

namespace
{
const char* kLong = "gps/gps_base.mp4"; // 3 min

// What `wayloom --help` prints.
std::string HelpOutput()
{
    static char name[] = "wayloom";
    static char help[] = "--help";
    char* argv[] = {name, help, nullptr};
    testing::internal::CaptureStdout();
    int status = RunWayloom(2, argv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    return out;
}

struct HelpCase {
    const char* name;
    bool playing;
};

class HelpKeyTest : public MainWindowTest, public ::testing::WithParamInterface<HelpCase>
{
};

TEST_P(HelpKeyTest, F1ShowsTheHelpTextAndTheDialogKeepsRunning)
{
    auto* app = dynamic_cast<CWayloomApp*>(AfxGetApp());
    ASSERT_NE(app, nullptr) << "the program's application object";
    if (GetParam().playing) {
        OpenThroughMenu(Fixture(kLong));
        ASSERT_TRUE(WaitPlaying("00:03:00"));
    }
    EXPECT_TRUE(dlg->VideoAreaHasFocus());

    GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
    std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key F1").c_str()), 0);
    ASSERT_TRUE(Wait([&] { return !seam->MessageBoxes().empty(); }, 3000));

    auto boxes = seam->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, app->GetHelpText().str());
    EXPECT_EQ(boxes[0].text, WayloomWindowHelpText());
    // The program's own (Chinese) texts, one key a row in two columns.
    EXPECT_EQ(boxes[0].text.rfind("按键：\n", 0), 0u) << boxes[0].text;
    for (const char* row :
         {"Space, P\t暂停 / 继续播放\n", "Enter\t关闭窗口（不询问）\n", "F1\t显示本帮助\n"})
        EXPECT_NE(boxes[0].text.find(row), std::string::npos) << row;
    for (const char* english : {"usage:", "pause", "seek", "close the window", "Keys:"})
        EXPECT_EQ(boxes[0].text.find(english), std::string::npos) << english;
    // --help still prints the command line's usage and the keys.
    const std::string help = HelpOutput();
    EXPECT_NE(help.find("usage: wayloom [FILE]"), std::string::npos);
    EXPECT_NE(help.find("pause / resume"), std::string::npos);
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(boxes[0].origin, BoxOrigin::Application);

    PumpMessagesFor(200);
    EXPECT_TRUE(dlg->IsRunning());
    EXPECT_EQ(State(), GetParam().playing ? PLAY_STATE_PLAYING : PLAY_STATE_STOPPED);
    EXPECT_EQ(seam->MessageBoxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Main, HelpKeyTest,
                         ::testing::Values(HelpCase{"Stopped", false}, HelpCase{"Playing", true}),
                         [](const ::testing::TestParamInfo<HelpCase>& i) {
                             return std::string(i.param.name);
                         });
} // namespace

namespace
{
// What the test saw of the real help box on the screen.
struct SeenBox {
    bool found = false;
    GdkRectangle frame = {0, 0, 0, 0}; // screen pixels, with the window's frame
    GdkRectangle button = {0, 0, 0, 0};
    std::set<int> second_column_x; // screen x of every row's meaning
    int rows = 0;
    std::string shot;
};

// The visible dialog other than the main window, or null.
GtkWidget* FindHelpBox(GtkWidget* main_top)
{
    GtkWidget* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (w != main_top && GTK_IS_DIALOG(w) && gtk_widget_get_mapped(w))
            found = w;
    }
    g_list_free(tops);
    return found;
}

void Collect(GtkWidget* w, GtkWidget* top, SeenBox* seen)
{
    if (GTK_IS_BUTTON(w)) {
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(w, top, 0, 0, &x, &y);
        seen->button = {x, y, a.width, a.height};
    }
    if (GTK_IS_GRID(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l; l = l->next) {
            int left = 0, width = 0;
            gtk_container_child_get(GTK_CONTAINER(w), GTK_WIDGET(l->data), "left-attach", &left,
                                    "width", &width, nullptr);
            if (left == 1 && width == 1) {
                int x = 0, y = 0;
                gtk_widget_translate_coordinates(GTK_WIDGET(l->data), top, 0, 0, &x, &y);
                seen->second_column_x.insert(x);
                ++seen->rows;
            }
        }
        g_list_free(children);
    }
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l; l = l->next)
            Collect(GTK_WIDGET(l->data), top, seen);
        g_list_free(children);
    }
}
} // namespace

TEST_F(MainWindowTest, TheRealHelpBoxFitsTheScreenWithItsColumnsLinedUp)
{
    // No seam for boxes: the real box is shown, and read from the screen.
    seam.reset();
    GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
    SeenBox seen;
    struct Probe {
        GtkWidget* top;
        SeenBox* seen;
        MainWindowTest* test;
        int polls = 0;
    } probe{top, &seen, this};
    g_timeout_add(
        100,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            GtkWidget* box = FindHelpBox(p->top);
            if (!box || !gtk_widget_get_window(box))
                return ++p->polls < 100 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            // Drawn and placed: a few more rounds of the loop.
            if (++p->polls < 5)
                return G_SOURCE_CONTINUE;
            p->seen->found = true;
            gdk_window_get_frame_extents(gtk_widget_get_window(box), &p->seen->frame);
            int ox = 0, oy = 0;
            gdk_window_get_origin(gtk_widget_get_window(box), &ox, &oy);
            Collect(box, box, p->seen);
            p->seen->button.x += ox;
            p->seen->button.y += oy;
            std::set<int> on_screen;
            for (int x : p->seen->second_column_x)
                on_screen.insert(x + ox);
            p->seen->second_column_x = on_screen;
            std::string dir = std::string(WAYLOOM_BINARY_DIR) + "/tests/ui/artefacts";
            std::system(("mkdir -p '" + dir + "'").c_str());
            p->seen->shot = dir + "/help_box.png";
            std::system(("import -window root '" + p->seen->shot + "' 2>/dev/null").c_str());
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
            return G_SOURCE_REMOVE;
        },
        &probe);
    std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key F1").c_str()), 0);
    ASSERT_TRUE(Wait([&] { return seen.found; }, 15000)) << "no help box on the screen";
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_LE(seen.frame.height, 1000) << "taller than a 1000-pixel screen";
    EXPECT_GE(seen.frame.y, 0);
    EXPECT_GE(seen.frame.x, 0);
    EXPECT_LE(seen.frame.x + seen.frame.width, screen_w);
    EXPECT_LE(seen.frame.y + seen.frame.height, screen_h);
    EXPECT_GT(seen.button.width, 0);
    EXPECT_LE(seen.button.y + seen.button.height, seen.frame.y + seen.frame.height)
        << "the button on the box";
    const std::string keys = WayloomWindowHelpText();
    const long key_rows = std::count(keys.begin(), keys.end(), '\t');
    EXPECT_EQ(seen.rows, key_rows) << "a row per key";
    EXPECT_EQ(seen.second_column_x.size(), 1u) << "every meaning starts at the same x";
    EXPECT_TRUE(dlg->IsRunning());
}
