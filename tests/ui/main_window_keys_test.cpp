// The window's keys wherever the focus is: real key presses (xdotool) into the
// real dialog with the focus on a button, on the map or in the picture; the
// shortcuts Ctrl+O and Ctrl+Q; full screen with F11 and f, left with Escape.
#include "main_window_harness.h"
#include "tests/support/scoped_env.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdlib>

#include "platform/profile.h"
#include "volume.h"
#include "tests/support/scratch_folder.h"

namespace
{
const char* kLong = "gps/gps_base.mp4"; // 3 min

class KeysTest : public MainWindowTest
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
        PumpMessagesFor(150);
    }
    void FocusControl(int id)
    {
        GtkWidget* w = dlg->GetDlgItem(id)->GetWidget();
        gtk_widget_grab_focus(w);
        PumpMessagesFor(50);
    }
    CRect Rect(int id)
    {
        CRect r;
        dlg->GetDlgItem(id)->GetWindowRect(&r);
        return r;
    }
    void PlayLong()
    {
        OpenThroughMenu(Fixture(kLong));
        ASSERT_TRUE(WaitPlaying("00:03:00"));
    }
};

struct FocusCase {
    const char* name;
    int control; // where the focus is when the keys come
};

class KeysEverywhereTest : public KeysTest, public ::testing::WithParamInterface<FocusCase>
{
};

TEST_P(KeysEverywhereTest, SpacePausesAndArrowsSeekWhereverTheFocusIs)
{
    PlayLong();
    FocusControl(GetParam().control);
    Key("space");
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000)) << "space paused";
    Key("Right");
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:05/"; }, 3000)) << Text(IDC_ELAPSED);
    Key("p");
    EXPECT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING; }, 3000)) << "p resumed";
    EXPECT_EQ(seam->MessageBoxes().size(), 0u);
    EXPECT_TRUE(dlg->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Main, KeysEverywhereTest,
    ::testing::Values(FocusCase{"Button", IDC_CLEAR_TRACK}, FocusCase{"Map", IDC_BROWSER},
                      FocusCase{"Picture", IDC_VIDEO_AREA}, FocusCase{"SeekBar", IDC_SEEK_BAR}),
    [](const ::testing::TestParamInfo<FocusCase>& i) { return std::string(i.param.name); });

// Enter and Escape close the window (without the question) wherever the
// focus is, the map's page included.
struct CloseCase {
    const char* name;
    int control;
    const char* key;
};

class CloseKeyTest : public KeysTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseKeyTest, ClosesTheWindow)
{
    PlayLong();
    if (GetParam().control == IDC_BROWSER) {
        // As a user gives the map the focus: a click on one of its buttons
        // ("跟随"), which then has the page's focus too.
        ASSERT_TRUE(Wait([&] { return PageEval("typeof traceView") == "object"; }, 10000));
        const std::string r = "document.querySelector('.wayloom-follow').getBoundingClientRect()";
        const CRect map = Rect(IDC_BROWSER);
        const int x = map.left + std::atoi(PageEval(r + ".left + 4").c_str());
        const int y = map.top + std::atoi(PageEval(r + ".top + 4").c_str());
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                               " click 1")
                                  .c_str()),
                  0);
        ASSERT_TRUE(
            Wait([&] { return PageEval("document.activeElement.textContent") == "跟随"; }, 3000))
            << PageEval("document.activeElement.outerHTML");
    } else {
        FocusControl(GetParam().control);
    }
    Key(GetParam().key);
    EXPECT_TRUE(Wait([&] { return !dlg->IsRunning(); }, 3000)) << GetParam().key;
    EXPECT_EQ(seam->MessageBoxes().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Main, CloseKeyTest,
                         ::testing::Values(CloseCase{"EnterOnTheMap", IDC_BROWSER, "Return"},
                                           CloseCase{"EscapeOnTheMap", IDC_BROWSER, "Escape"},
                                           CloseCase{"EnterOnThePicture", IDC_VIDEO_AREA, "Return"},
                                           CloseCase{"EnterOnTheSeekBar", IDC_SEEK_BAR, "Return"}),
                         [](const ::testing::TestParamInfo<CloseCase>& i) {
                             return std::string(i.param.name);
                         });

// A real click on the seek bar moves it there; then the seek keys still move
// by their own steps, and the keys go back to the picture.
TEST_F(KeysTest, AClickOnTheSeekBarLeavesTheSeekKeysTheirSteps)
{
    PlayLong();
    Key("space");
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
    const CRect bar = Rect(IDC_SEEK_BAR);
    const int x = bar.left + dlg->Slider().PosToPixel(90000);
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(x) + " " +
                           std::to_string(bar.top + bar.Height() / 2) + " click 1")
                              .c_str()),
              0);
    ASSERT_TRUE(Wait([&] { return std::abs(dlg->Slider().GetPos() - 90000) < 2000; }, 3000))
        << dlg->Slider().GetPos();
    PumpMessagesFor(100);
    EXPECT_TRUE(dlg->VideoAreaHasFocus()) << "the click gives the keys back to the picture";
    struct Step {
        const char* key;
        int by_ms;
    } steps[] = {{"Left", -5000}, {"Right", 5000},   {"Down", -60000},
                 {"Up", 60000},   {"Next", -600000}, {"Prior", 600000}};
    for (const Step& s : steps) {
        // Within the file, so that no end clamps the step.
        dlg->Slider().SetPos(90000);
        Key(s.key);
        const int want = std::max(0, std::min(dlg->Slider().GetRangeMax(), 90000 + s.by_ms));
        // At an end the paused picture is the last one, a frame before it.
        EXPECT_TRUE(Wait([&] { return std::abs(dlg->Slider().GetPos() - want) <= 200; }, 3000))
            << s.key << ": " << dlg->Slider().GetPos() << ", want " << want;
    }
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
}

TEST_F(KeysTest, CtrlOOpensTheFileDialogAndCtrlQAsksBeforeQuitting)
{
    seam->QueueFileDialogAnswer("");
    Key("ctrl+o");
    ASSERT_TRUE(Wait([&] { return seam->FileDialogs().size() == 1; }, 3000));
    EXPECT_TRUE(seam->FileDialogs()[0].open);

    seam->QueueMessageBoxAnswer(IDCANCEL);
    Key("ctrl+q");
    ASSERT_TRUE(Wait([&] { return seam->MessageBoxes().size() == 1; }, 3000));
    EXPECT_EQ(seam->MessageBoxes()[0].text, "确定要退出吗？");
    PumpMessagesFor(100);
    EXPECT_TRUE(dlg->IsRunning()) << "cancelled: the window stays";
}

TEST_F(KeysTest, FullScreenShowsThePictureAloneAndEscapeComesBack)
{
    PlayLong();
    const CRect video_before = Rect(IDC_VIDEO_AREA), map_before = Rect(IDC_BROWSER);
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    for (const char* key : {"F11", "f"}) {
        Key(key);
        ASSERT_TRUE(Wait([&] { return Rect(IDC_VIDEO_AREA).Width() == screen_w; }, 3000)) << key;
        ASSERT_TRUE(Wait([&] { return Rect(IDC_VIDEO_AREA).Height() == screen_h; }, 3000)) << key;
        EXPECT_FALSE(Visible(IDC_BROWSER)) << key;
        EXPECT_FALSE(Visible(IDC_SEEK_BAR)) << key;
        EXPECT_FALSE(Visible(IDC_PLAY)) << key;
        EXPECT_EQ(dlg->video_width.load(), screen_w);
        EXPECT_EQ(State(), PLAY_STATE_PLAYING) << "playback goes on";
        Screenshot(std::string("full_screen_") + key);
        // Escape leaves full screen and keeps the window.
        Key("Escape");
        ASSERT_TRUE(Wait([&] { return Rect(IDC_VIDEO_AREA) == video_before; }, 3000))
            << key << ": " << Rect(IDC_VIDEO_AREA).left << "," << Rect(IDC_VIDEO_AREA).top << " "
            << Rect(IDC_VIDEO_AREA).Width() << "x" << Rect(IDC_VIDEO_AREA).Height() << " want "
            << video_before.left << "," << video_before.top << " " << video_before.Width() << "x"
            << video_before.Height();
        EXPECT_TRUE(dlg->IsRunning());
        EXPECT_TRUE(Visible(IDC_BROWSER));
        EXPECT_TRUE(Visible(IDC_SEEK_BAR));
        EXPECT_TRUE(Visible(IDC_PLAY));
        EXPECT_EQ(Rect(IDC_BROWSER), map_before);
        EXPECT_EQ(seam->MessageBoxes().size(), 0u);
    }
    // F11 again toggles back too; Escape outside full screen closes as before.
    Key("F11");
    ASSERT_TRUE(Wait([&] { return Rect(IDC_VIDEO_AREA).Width() == screen_w; }, 3000));
    Key("F11");
    ASSERT_TRUE(Wait([&] { return Rect(IDC_VIDEO_AREA) == video_before; }, 3000));
    Key("Escape");
    EXPECT_TRUE(Wait([&] { return !dlg->IsRunning(); }, 3000));
}

TEST_F(KeysTest, VolumeKeysChangeTheLevelShowItAndRememberIt)
{
    std::string config = wayloom_test::MakeTempDir();
    wayloom_test::ScopedEnv settings("XDG_CONFIG_HOME", config);
    player_set_volume(kVolumeMax);
    player_set_muted(false);
    PlayLong();
    struct Step {
        const char* key;
        int volume;
        bool muted;
        const char* shown;
    } steps[] = {
        {"9", 95, false, "音量 95%"},         {"slash", 90, false, "音量 90%"},
        {"KP_Divide", 85, false, "音量 85%"}, {"0", 90, false, "音量 90%"},
        {"asterisk", 95, false, "音量 95%"},  {"m", 95, true, "静音"},
        {"m", 95, false, "音量 95%"},         {"9", 90, false, "音量 90%"},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(player_volume(), s.volume) << s.key;
        EXPECT_EQ(player_muted(), s.muted) << s.key;
        // A note in the menu bar; the time keeps its own label.
        EXPECT_EQ(dlg->MenuBarText(), s.shown) << s.key;
        EXPECT_NE(Text(IDC_ELAPSED).find('/'), std::string::npos) << s.key << Text(IDC_ELAPSED);
    }
    EXPECT_EQ(State(), PLAY_STATE_PLAYING) << "the volume keys leave playback alone";
    // The clip's name comes back once the level has been shown.
    EXPECT_TRUE(Wait([&] { return dlg->MenuBarText() == "gps_base.mp4"; }, 4000))
        << dlg->MenuBarText();
    EXPECT_EQ(AfxGetProfileInt("Settings", "Volume", -1), 90);
    EXPECT_EQ(AfxGetProfileInt("Settings", "Muted", -1), 0);
    // A new window starts at the remembered level.
    player_set_volume(kVolumeMax);
    dlg->Teardown();
    dlg->DestroyWindow();
    dlg = std::make_unique<CWayloomDlg>();
    ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
    EXPECT_EQ(player_volume(), 90);
    player_set_volume(kVolumeMax);
    wayloom_test::RemoveTree(config);
}

TEST_F(KeysTest, AFileStartedInFullScreenKeepsItsSeekBarHiddenUntilFullScreenEnds)
{
    Key("F11");
    ASSERT_TRUE(
        Wait([&] { return Rect(IDC_VIDEO_AREA).Width() == GetSystemMetrics(SM_CXSCREEN); }, 3000));
    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(
        Wait([&] { return State() == PLAY_STATE_PLAYING && Text(IDC_TOTAL) == "00:03:00"; }));
    PumpMessagesFor(200);
    EXPECT_FALSE(Visible(IDC_SEEK_BAR));
    Key("Escape");
    EXPECT_TRUE(Wait([&] { return Visible(IDC_SEEK_BAR); }, 3000));
}
} // namespace
