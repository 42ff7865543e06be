// The open dialog, the recent files and the title in the real dialog: what
// the dialog is asked to show (through the framework's seam), what the menu
// "最近打开" lists, and the title while a file is loaded.
#include "main_window_harness.h"
#include "tests/support/scoped_env.h"

#include <fstream>

#include "platform/profile.h"
#include "platform/shell.h"
#include "recent_files.h"
#include "tests/support/scratch_folder.h"

namespace
{
const char* kOther = "gps/novatek_1j.mp4"; // 3 min, in another folder than kLong would be
const char* kLong = "media/long_40min.mp4";

std::string Title(CWnd* w)
{
    CString t;
    w->GetWindowText(t);
    return t.str();
}

class FilesTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        // Settings of this test's own: the list starts empty.
        config_dir = wayloom_test::MakeTempDir();
        settings = std::make_unique<wayloom_test::ScopedEnv>("XDG_CONFIG_HOME", config_dir);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        settings.reset();
        wayloom_test::RemoveTree(config_dir);
    }
    std::vector<std::string> RecentMenu() { return dlg->MenuItemTexts(ID_RECENT_MENU); }
    void UpdateRecentMenuNow() { dlg->UpdateRecentMenu(); }
    void StopAndWait()
    {
        Click(IDC_STOP);
        ASSERT_TRUE(WaitStopped());
    }
    std::string config_dir;
    std::unique_ptr<wayloom_test::ScopedEnv> settings;
};

TEST_F(FilesTest, TheOpenDialogOffersThePartsFilterFirstThenEveryVideoTypeAndAllFiles)
{
    seam->QueueFileDialogAnswer(""); // cancelled
    Menu(ID_OPEN_FILE);
    auto calls = seam->FileDialogs();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].open);
    EXPECT_EQ(calls[0].folder, "") << "no file opened yet: the toolkit's choice";
    std::vector<FileFilter> filters = ParseFileFilter(calls[0].filter.c_str());
    ASSERT_EQ(filters.size(), 3u) << calls[0].filter;
    EXPECT_EQ(filters[0].description, "视频文件(*.mp4/3gp/avi/flv)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.mp4", "*.MP4", "*.3gp", "*.3GP",
                                                             "*.avi", "*.AVI", "*.flv", "*.FLV"}));
    EXPECT_EQ(filters[1].description, "所有支持的视频");
    EXPECT_EQ(filters[2].description, "所有文件");
    EXPECT_EQ(filters[2].patterns, (std::vector<std::string>{"*"}));

    // The toolkit's own matching of the second filter: every type, any case.
    GtkFileFilter* all = gtk_file_filter_new();
    for (const std::string& p : filters[1].patterns)
        gtk_file_filter_add_pattern(all, p.c_str());
    struct Name {
        const char* name;
        bool shown;
    } names[] = {{"a.mp4", true},       {"A.MP4", true}, {"b.Mov", true},  {"c.TS", true},
                 {"d.mkv", true},       {"e.M4V", true}, {"f.3gp", true},  {"g.AVI", true},
                 {"h.flv", true},       {"i.mov", true}, {"j.txt", false}, {"k.mp3", false},
                 {"l.mp4.part", false}, {"ts", false}};
    for (const Name& n : names) {
        GtkFileFilterInfo info = {};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = n.name;
        EXPECT_EQ(gtk_file_filter_filter(all, &info) != FALSE, n.shown) << n.name;
    }
    g_object_unref(g_object_ref_sink(all));
}

TEST_F(FilesTest, RecentFilesAreListedNewestFirstRememberedAndOpenAgain)
{
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"（空）"}));
    const std::string a = Fixture(kOther), b = Fixture(kLong);

    OpenThroughMenu(a);
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    EXPECT_EQ(Title(dlg.get()), "novatek_1j.mp4 \u2014 Wayloom");
    StopAndWait();
    EXPECT_EQ(Title(dlg.get()), "Wayloom");

    OpenThroughMenu(b);
    ASSERT_TRUE(WaitPlaying("00:40:00"));
    EXPECT_EQ(Title(dlg.get()), "long_40min.mp4 \u2014 Wayloom");
    // The dialog started in the folder of the file opened before.
    auto calls = seam->FileDialogs();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].folder, std::string(WAYLOOM_FIXTURE_DIR) + "/gps");
    // A file goes among the recent files once its playback has opened it.
    EXPECT_TRUE(Wait([&] { return RecentMenu().size() == 2; }, 3000));
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"1  " + b, "2  " + a}));
    StopAndWait();

    // The second entry plays the file opened first; it moves to the top.
    Menu(ID_RECENT_FILE_FIRST + 1);
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    EXPECT_TRUE(Wait([&] { return RecentMenu()[0] == "1  " + a; }, 3000));
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"1  " + a, "2  " + b}));
    StopAndWait();

    // Stored in the settings, where a new window finds them.
    std::ifstream settings(config_dir + "/wayloom/settings.ini");
    std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("File1=" + a), std::string::npos) << text;
    EXPECT_NE(text.find("File2=" + b), std::string::npos) << text;
    dlg->Teardown();
    dlg->DestroyWindow();
    dlg = std::make_unique<CWayloomDlg>();
    ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"1  " + a, "2  " + b}));
}

// However a file is opened (the menu, the command line, a drop), it goes
// among the recent files when it plays, and only then: a file that fails to
// open says which and why, names neither the window nor the list.
TEST_F(FilesTest, OnlyFilesThatOpenedAreRecentHoweverTheyWereOpened)
{
    const std::string good = Fixture(kOther), bad = Fixture("media/not_media.mp4");
    std::vector<std::string> titles_while_boxed;
    seam->SetOnMessageBox(
        [&](const MessageBoxCall&) { titles_while_boxed.push_back(Title(dlg.get())); });
    const struct {
        const char* how;
        std::function<void(const std::string&)> open;
    } ways[] = {
        {"the menu", [&](const std::string& p) { OpenThroughMenu(p); }},
        {"the command line", [&](const std::string& p) { dlg->SetPathFromOutside(p.c_str()); }},
        {"a drop",
         [&](const std::string& p) {
             std::vector<std::string> dropped = {p};
             dlg->SendMessage(WM_DROPFILES, 0, reinterpret_cast<LPARAM>(&dropped));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        SaveRecentFiles({});
        UpdateRecentMenuNow();
        const size_t boxes = seam->MessageBoxes().size();
        way.open(bad);
        ASSERT_TRUE(Wait(
            [&] { return seam->MessageBoxes().size() > boxes && State() == PLAY_STATE_STOPPED; }));
        ASSERT_TRUE(WaitStopped());
        EXPECT_EQ(seam->MessageBoxes()[boxes].text,
                  "打开媒体文件失败！\n\n" + bad + "\nInvalid data found when processing input");
        EXPECT_EQ(titles_while_boxed.back(), "Wayloom") << "the failed file never names the window";
        EXPECT_EQ(Title(dlg.get()), "Wayloom");
        PumpMessagesFor(200);
        EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"（空）"}));

        way.open(good);
        ASSERT_TRUE(WaitPlaying("00:03:00"));
        EXPECT_EQ(Title(dlg.get()), "novatek_1j.mp4 \u2014 Wayloom");
        EXPECT_TRUE(
            Wait([&] { return RecentMenu().size() == 1 && RecentMenu()[0] == "1  " + good; }, 3000))
            << RecentMenu()[0];
        StopAndWait();
    }
}

TEST_F(FilesTest, ARecentFileThatIsGoneSaysSoAndPlaysNothing)
{
    const std::string gone = config_dir + "/gone.mp4";
    {
        std::ofstream(gone) << "x";
    }
    AfxWriteProfileString("Recent File List", "File1", gone.c_str());
    std::remove(gone.c_str());
    dlg->Teardown();
    dlg->DestroyWindow();
    dlg = std::make_unique<CWayloomDlg>();
    ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
    ASSERT_EQ(RecentMenu().size(), 1u);
    Menu(ID_RECENT_FILE_FIRST);
    auto boxes = seam->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "没有找到该文件！");
    EXPECT_EQ(State(), PLAY_STATE_STOPPED);
}

TEST(RecentFilesList, NewestFirstNoRepeatsAtMostTen)
{
    std::vector<std::string> list;
    for (int i = 0; i < 12; ++i)
        list = RecentFilesWith(list, "/v/" + std::to_string(i));
    ASSERT_EQ(list.size(), kRecentFilesMax);
    EXPECT_EQ(list.front(), "/v/11");
    EXPECT_EQ(list.back(), "/v/2");
    list = RecentFilesWith(list, "/v/5");
    EXPECT_EQ(list.size(), kRecentFilesMax);
    EXPECT_EQ(list[0], "/v/5");
    EXPECT_EQ(list[1], "/v/11");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/v/5"), 1);
}
} // namespace
