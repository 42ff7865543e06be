// The playback controls of the real dialog with the real engine: the state
// table, the seek group, opening while playing, refused files, the way out.
#include "main_window_harness.h"
#include "time_text.h"

#include <gdk/gdkx.h>

#include <sys/stat.h>

#include <chrono>

namespace
{
const char* kVeryLong = "media/long_40min.mp4"; // 40 min: longer than 32-bit microseconds hold
const char* kLong = "gps/gps_base.mp4";         // 3 min
const char* kShort = "media/h264_aac_25.mp4";
} // namespace

TEST_F(MainWindowTest, CommandsFollowTheStateTable)
{
    // Stopped: pause, stop, fast forward, rewind and play without a file do nothing.
    Click(IDC_PAUSE);
    Click(IDC_STOP);
    Click(IDC_FAST_FORWARD);
    Click(IDC_REWIND);
    Click(IDC_PLAY);
    PumpMessagesFor(100);
    EXPECT_EQ(State(), PLAY_STATE_STOPPED);
    EXPECT_FALSE(Visible(IDC_SEEK_BAR));
    EXPECT_FALSE(Visible(IDC_ELAPSED));
    EXPECT_FALSE(Visible(IDC_TOTAL));

    // Longer than 35 min 47 s: the whole duration and seek range.
    OpenThroughMenu(Fixture(kVeryLong));
    ASSERT_TRUE(Wait([&] { return Text(IDC_TOTAL) == "00:40:00"; }));
    EXPECT_EQ(dlg->Slider().GetRangeMax(), 2400000);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());

    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    EXPECT_TRUE(Visible(IDC_ELAPSED));
    EXPECT_TRUE(Visible(IDC_TOTAL));
    EXPECT_EQ(dlg->Slider().GetRangeMax(), 180000); // milliseconds, the whole file
    EXPECT_EQ(seam->FileDialogs().size(), 2u);
    // The video filter comes first; the other types follow it.
    EXPECT_EQ(
        seam->FileDialogs()[0].filter.rfind(
            "视频文件(*.mp4/3gp/avi/flv)|*.mp4;*.MP4;*.3gp;*.3GP;*.avi;*.AVI;*.flv;*.FLV|", 0),
        0u);
    EXPECT_STREQ(dlg->play_path, Fixture(kLong).c_str());

    Click(IDC_PLAY); // playing: nothing
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    Click(IDC_PAUSE);
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
    PumpMessagesFor(300);

    // Paused: the bar and the label jump 5 s at once, and it stays paused.
    int p0 = dlg->Slider().GetPos();
    Click(IDC_FAST_FORWARD);
    EXPECT_EQ(dlg->Slider().GetPos(), p0 + 5000);
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) == FormatElapsed(p0 + 5000); }, 1000));
    Click(IDC_FAST_FORWARD);
    EXPECT_EQ(dlg->Slider().GetPos(), p0 + 10000);
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) == FormatElapsed(p0 + 10000); }, 1000));
    Click(IDC_REWIND);
    EXPECT_EQ(dlg->Slider().GetPos(), p0 + 5000);
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) == FormatElapsed(p0 + 5000); }, 1000));
    PumpMessagesFor(500);
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
    // Reports of the paused picture far from the bar do not pull it back.
    EXPECT_EQ(dlg->Slider().GetPos(), p0 + 5000);
    // Rewinding past the start stops at 0.
    Click(IDC_REWIND);
    Click(IDC_REWIND);
    EXPECT_EQ(dlg->Slider().GetPos(), 0);

    Click(IDC_PLAY); // paused: resume
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);

    // Stop: the state stays until the engine's report, then the seek group
    // resets, and stays where it is.
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    EXPECT_TRUE(Visible(IDC_SEEK_BAR));
    EXPECT_TRUE(Visible(IDC_ELAPSED));
    EXPECT_TRUE(Visible(IDC_TOTAL));
    EXPECT_EQ(Text(IDC_ELAPSED), "00:00:00/");
    EXPECT_EQ(Text(IDC_TOTAL), "00:00:00");
    EXPECT_EQ(dlg->Slider().GetPos(), 0);

    // Play after Stop plays the same file again, through the menu command.
    Menu(ID_PLAY);
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    Menu(ID_PAUSE);
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
    Menu(ID_STOP);
    ASSERT_TRUE(WaitStopped());
    EXPECT_TRUE(seam->MessageBoxes().empty());
}

TEST_F(MainWindowTest, OpeningAnotherFileWhilePlayingStartsItAfterTheStopReport)
{
    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    Click(IDC_PAUSE);
    Click(IDC_FAST_FORWARD);
    Click(IDC_FAST_FORWARD);
    int reports = dlg->StopReportsHandled();

    // Paused counts as playing: the old one stops, the new one starts after
    // its report, from 0 with its own duration.
    OpenThroughMenu(Fixture(kShort));
    EXPECT_EQ(dlg->PendingPath(), Fixture(kShort).c_str());
    EXPECT_STREQ(dlg->play_path, Fixture(kLong).c_str()); // until the old one has stopped
    ASSERT_TRUE(WaitPlaying("00:00:03"));
    EXPECT_GT(dlg->StopReportsHandled(), reports);
    EXPECT_TRUE(dlg->PendingPath().IsEmpty());
    EXPECT_STREQ(dlg->play_path, Fixture(kShort).c_str());
    EXPECT_EQ(dlg->Slider().GetRangeMax(), 3000);
    EXPECT_LT(dlg->Slider().GetPos(), 2000); // from the start, not from 10 s

    // While it plays, the long one again: a fresh duration, the bar from 0.
    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    Click(IDC_PAUSE);
    EXPECT_EQ(dlg->Slider().GetRangeMax(), 180000);
    EXPECT_LT(dlg->Slider().GetPos(), 2000);

    // Stop twice: one request reaches the engine, one report resets the bar,
    // and the next playback is not touched by anything left of this one.
    Click(IDC_STOP);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    OpenThroughMenu(Fixture(kShort));
    ASSERT_TRUE(WaitPlaying("00:00:03"));
    PumpMessagesFor(300);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    EXPECT_TRUE(Visible(IDC_SEEK_BAR));

    // The end of the file ends in the same reset.
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_STOPPED; }, 10000));
    EXPECT_TRUE(Visible(IDC_SEEK_BAR));
    EXPECT_EQ(Text(IDC_TOTAL), "00:00:00");
    EXPECT_TRUE(seam->MessageBoxes().empty());
}

TEST_F(MainWindowTest, RefusedFilesSayWhyAndPlayNothing)
{
    struct Case {
        std::string path;
        std::string box;
    } cases[] = {
        {Fixture("media/no-such-file.mp4"), "没有找到该文件！"},
        {Fixture("media/not_media.mp4"), "打开媒体文件失败！\n\n" + Fixture("media/not_media.mp4") +
                                             "\nInvalid data found when processing input"},
    };
    for (const auto& c : cases) {
        size_t before = seam->MessageBoxes().size();
        OpenThroughMenu(c.path);
        ASSERT_TRUE(Wait([&] {
            return seam->MessageBoxes().size() > before && State() == PLAY_STATE_STOPPED;
        })) << c.path;
        ASSERT_TRUE(WaitStopped());
        EXPECT_EQ(seam->MessageBoxes()[before].text, c.box);
        EXPECT_STREQ(dlg->play_path, "") << c.path;
        Click(IDC_PLAY); // nothing to play
        PumpMessagesFor(100);
        EXPECT_EQ(State(), PLAY_STATE_STOPPED);
    }

    // A path that does not fit the engine's 500-byte buffer is refused whole.
    const std::string mine = "/tmp/wayloom-" + std::to_string(getpid());
    std::string dir = mine + "-long-path";
    for (int i = 0; i < 3; ++i)
        dir += "/" + std::string(200, static_cast<char>('a' + i));
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::string long_path = dir + "/clip.mp4";
    ASSERT_EQ(std::system(("cp '" + Fixture(kShort) + "' '" + long_path + "'").c_str()), 0);
    ASSERT_GE(long_path.size(), 500u);
    size_t before = seam->MessageBoxes().size();
    OpenThroughMenu(long_path);
    ASSERT_EQ(seam->MessageBoxes().size(), before + 1);
    EXPECT_EQ(seam->MessageBoxes()[before].text, "文件路径太长，无法打开该文件！");
    EXPECT_EQ(State(), PLAY_STATE_STOPPED);
    EXPECT_STREQ(dlg->play_path, "");
    std::system(("rm -rf '" + mine + "-long-path'").c_str());

    // A backslash is an ordinary character of a file name: used unchanged.
    std::string odd = mine + "-back\\slash.mp4";
    ASSERT_EQ(std::system(("cp '" + Fixture(kShort) + "' '" + odd + "'").c_str()), 0);
    OpenThroughMenu(odd);
    ASSERT_TRUE(WaitPlaying("00:00:03"));
    EXPECT_STREQ(dlg->play_path, odd.c_str());
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    unlink(odd.c_str());
}

TEST_F(MainWindowTest, PathBoxFromOutsidePlaysTheFile)
{
    CWnd* box = dlg->GetDlgItem(IDC_PATH_BOX);
    EXPECT_FALSE(box->IsWindowVisible());
    dlg->SetPathFromOutside(Fixture(kShort).c_str());
    ASSERT_TRUE(WaitPlaying("00:00:03"));
    EXPECT_STREQ(dlg->play_path, Fixture(kShort).c_str());
}

TEST_F(MainWindowTest, EngineKeysReachTheEngineWhileTheVideoAreaHasFocus)
{
    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    EXPECT_TRUE(dlg->VideoAreaHasFocus());
    EXPECT_TRUE(dlg->HandleVideoKey(GDK_KEY_space));
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
    int p0 = dlg->Slider().GetPos();
    EXPECT_TRUE(dlg->HandleVideoKey(GDK_KEY_Right));
    EXPECT_EQ(dlg->Slider().GetPos(), p0 + 5000);
    EXPECT_TRUE(dlg->HandleVideoKey(GDK_KEY_space));
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    // Enter and Escape are the dialog's.
    EXPECT_FALSE(dlg->HandleVideoKey(GDK_KEY_Return));
    EXPECT_FALSE(dlg->HandleVideoKey(GDK_KEY_Escape));

    // A real key press through the X server reaches the focused video area.
    GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
    std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key space").c_str()), 0);
    EXPECT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 2000));
    EXPECT_TRUE(dlg->IsRunning());
    // Escape there ends the dialog through the same shut-down, engine first.
    ASSERT_EQ(std::system(("xdotool key --window " + xid + " Escape").c_str()), 0);
    EXPECT_TRUE(Wait([&] { return !dlg->IsRunning(); }, 5000));
    EXPECT_EQ(State(), PLAY_STATE_STOPPED);
    EXPECT_TRUE(seam->MessageBoxes().empty()); // no question on Escape
}

TEST_F(MainWindowTest, ExitAsksFirstAndEndsCleanlyWhilePlaying)
{
    OpenThroughMenu(Fixture(kShort));
    ASSERT_TRUE(WaitPlaying("00:00:03"));

    seam->QueueMessageBoxAnswer(IDCANCEL);
    dlg->SendMessage(WM_CLOSE);
    auto boxes = seam->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "确定要退出吗？");
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONINFORMATION);
    PumpMessagesFor(100);
    EXPECT_TRUE(dlg->IsRunning());
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    EXPECT_EQ(dlg->watch_running.load(), 1);
    EXPECT_STREQ(dlg->play_path, Fixture(kShort).c_str());

    // The exit command asks the same question.
    seam->QueueMessageBoxAnswer(IDCANCEL);
    Menu(ID_EXIT);
    EXPECT_EQ(seam->MessageBoxes().size(), 2u);
    EXPECT_TRUE(dlg->IsRunning());

    seam->QueueMessageBoxAnswer(IDOK);
    dlg->SendMessage(WM_CLOSE);
    // The engine has gone before the dialog ends: its stop report was handled
    // while the dialog still existed.
    EXPECT_FALSE(dlg->IsRunning());
    EXPECT_EQ(State(), PLAY_STATE_STOPPED);
    EXPECT_EQ(dlg->watch_running.load(), 0);
    EXPECT_STREQ(dlg->play_path, "");
    EXPECT_EQ(seam->MessageBoxes().size(), 3u);
}

TEST_F(MainWindowTest, ClosingWhileNothingPlaysLeavesTheEngineAlone)
{
    int reports = dlg->StopReportsHandled();
    seam->QueueMessageBoxAnswer(IDOK);
    Menu(ID_EXIT);
    EXPECT_FALSE(dlg->IsRunning());
    PumpMessagesFor(200);
    EXPECT_EQ(dlg->StopReportsHandled(), reports); // no engine call, so no report
}

TEST_F(MainWindowTest, EngineReportsDriveTheSeekGroup)
{
    // What the engine's threads call, here from the test: a duration of 0 or
    // less leaves the seek group hidden.
    dlg->SetTotalDuration(0);
    dlg->SetTotalDuration(-5);
    PumpMessagesFor(50);
    EXPECT_FALSE(Visible(IDC_SEEK_BAR));
    dlg->SetTotalDuration(1263000000);
    ASSERT_TRUE(Wait([&] { return Visible(IDC_SEEK_BAR) && Text(IDC_TOTAL) == "00:21:03"; }, 1000));
    EXPECT_TRUE(Visible(IDC_ELAPSED));
    EXPECT_EQ(Text(IDC_ELAPSED), "00:00:00/");
    EXPECT_EQ(dlg->Slider().GetRangeMax(), 1263000);
    // The bar follows reports within 2 s of it and ignores the others; the
    // label always shows the report.
    dlg->Slider().SetPos(13000);
    dlg->SetElapsedTime(10000, "00:00:10/");
    EXPECT_EQ(dlg->Slider().GetPos(), 13000);
    dlg->SetElapsedTime(11000.7, "00:00:11/");
    EXPECT_EQ(dlg->Slider().GetPos(), 11000);
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) == "00:00:11/"; }, 1000));
    dlg->SetElapsedTime(13000, "00:00:13/");
    EXPECT_EQ(dlg->Slider().GetPos(), 13000);
    // Longer than 35 min 47 s: the right total and range.
    dlg->SetTotalDuration(36000LL * 1000000);
    ASSERT_TRUE(Wait([&] { return Text(IDC_TOTAL) == "10:00:00"; }, 1000));
    EXPECT_EQ(dlg->Slider().GetRangeMax(), 36000000);
    EXPECT_EQ(dlg->Slider().GetPos(), 0);
}

TEST_F(MainWindowTest, TheWatcherEndsAtExitWithoutWaitingForItsPause)
{
    dlg->Teardown();
    dlg->DestroyWindow();
    dlg.reset();
    SetNetworkPollInterval(10000);
    dlg = std::make_unique<CWayloomDlg>();
    ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
    ASSERT_TRUE(Wait([&] { return dlg->network_state.load() == 1; }, 5000));
    PumpMessagesFor(200); // the watcher is in its 10 s pause now
    auto t0 = std::chrono::steady_clock::now();
    seam->QueueMessageBoxAnswer(IDOK);
    Menu(ID_EXIT);
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    SetNetworkPollInterval(100);
    EXPECT_FALSE(dlg->IsRunning());
    EXPECT_EQ(dlg->watch_running.load(), 0);
    EXPECT_LT(ms, 2000);
}

TEST_F(MainWindowTest, LabelAndBarFollowPlayback)
{
    // (A clip without sound: its pictures set the clock.)
    OpenThroughMenu(Fixture("media/h264_only_25.mp4"));
    ASSERT_TRUE(WaitPlaying("00:00:02"));
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) == "00:00:01/"; }, 4000)) << Text(IDC_ELAPSED);
    EXPECT_GE(dlg->Slider().GetPos(), 900);
    EXPECT_LE(dlg->Slider().GetPos(), 2000);
    ASSERT_TRUE(WaitStopped());
    EXPECT_EQ(Text(IDC_ELAPSED), "00:00:00/");
}
