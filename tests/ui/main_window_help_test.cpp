// F1 in the real dialog: the dialog has no handler for the help command, so
// it goes on to the application object, whose map routes it to the help
// handler; the box shows the text that --help prints, and the dialog (and a
// playback in it) keeps running.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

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
    EXPECT_EQ(boxes[0].text, HelpOutput());
    EXPECT_EQ(boxes[0].text, app->GetHelpText().str());
    EXPECT_NE(boxes[0].text.find("usage: wayloom [FILE]"), std::string::npos);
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
