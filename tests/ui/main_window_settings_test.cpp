// The settings in the real dialog when their files fail: a settings file that
// cannot be read whole is said once in the window, its readable groups (the
// volume) are used and the file is kept beside the rewritten one; a read-only
// configuration folder is said once in the window, and the telemetry line
// does not let a track shift seem kept when it was not.
#include "main_window_harness.h"

#include <gdk/gdkx.h>
#include "tests/support/private_mounts.h"
#include "tests/support/scoped_env.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/key_file_io.h"
#include "player/volume.h"
#include "tests/support/scratch_folder.h"

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsTest : public MainWindowTest
{
  protected:
    // The settings folder as the test leaves it before the window starts.
    virtual void PrepareConfig() {}
    void SetUp() override
    {
        config_dir = wayloom_test::MakeTempDir();
        app_dir = config_dir + "/wayloom";
        ASSERT_EQ(mkdir(app_dir.c_str(), 0700), 0);
        settings = std::make_unique<wayloom_test::ScopedEnv>("XDG_CONFIG_HOME", config_dir);
        ResetKeyFileNotices();
        PrepareConfig();
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        if (mounted)
            wayloom_test::Unmount(app_dir);
        settings.reset();
        wayloom_test::RemoveTree(config_dir);
    }
    // The boxes that speak of the settings.
    std::vector<MessageBoxCall> SettingsBoxes()
    {
        std::vector<MessageBoxCall> out;
        for (const MessageBoxCall& b : seam->MessageBoxes())
            if (b.text.find("设置") != std::string::npos)
                out.push_back(b);
        return out;
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(150);
    }
    std::string config_dir, app_dir;
    bool mounted = false;
    std::unique_ptr<wayloom_test::ScopedEnv> settings;
};

const char kNotWhole[] = "Volume=5\n[Settings]\nVolume=40\n[Recent File List]\nFile1=/x.mp4\n";

class NotWholeSettingsTest : public SettingsTest
{
  protected:
    void PrepareConfig() override
    {
        std::ofstream(app_dir + "/settings.ini", std::ios::binary) << kNotWhole;
    }
};

TEST_F(NotWholeSettingsTest, IsSaidOnceInTheWindowAndItsReadableGroupsAreKept)
{
    const std::string path = app_dir + "/settings.ini";
    ASSERT_TRUE(Wait([&] { return !SettingsBoxes().empty(); }, 5000));
    std::vector<MessageBoxCall> boxes = SettingsBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(path + ".bad"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
    // The group after the line that could not be read still counts.
    EXPECT_EQ(player_volume(), 40);
    dlg->ChangeVolume(-1);
    dlg->ChangeVolume(-1);
    PumpMessagesFor(100);
    EXPECT_EQ(ReadFile(path + ".bad"), kNotWhole);
    const std::string now = ReadFile(path);
    EXPECT_NE(now.find("Volume=30"), std::string::npos) << now;
    EXPECT_NE(now.find("File1=/x.mp4"), std::string::npos) << now;
    EXPECT_EQ(SettingsBoxes().size(), 1u) << "said once";
}

class ReadOnlySettingsTest : public SettingsTest
{
  protected:
    void PrepareConfig() override
    {
        if (!wayloom_test::PrivateMounts())
            return;
        std::ofstream(app_dir + "/settings.ini", std::ios::binary) << "[Settings]\nVolume=40\n";
        mounted = wayloom_test::MountReadOnly(app_dir);
    }
};

TEST_F(ReadOnlySettingsTest, IsSaidOnceAndTheTrackShiftIsNotShownAsKept)
{
    if (!mounted)
        GTEST_SKIP() << "needs root and a mount namespace of its own";
    EXPECT_EQ(player_volume(), 40);
    dlg->ChangeVolume(-1);
    ASSERT_TRUE(Wait([&] { return !SettingsBoxes().empty(); }, 5000));
    std::vector<MessageBoxCall> boxes = SettingsBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("无法保存设置"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(app_dir + "/settings.ini"), std::string::npos) << boxes[0].text;

    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return dlg->CurrentTelemetry() != nullptr; }, 8000));
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);
    Key("bracketright");
    ASSERT_TRUE(Wait([&] { return dlg->gps_shift_us.load() == 100000; }, 3000))
        << dlg->gps_shift_us.load();
    ASSERT_TRUE(Wait(
        [&] { return Text(IDC_TELEMETRY).find("轨迹偏移未能保存") != std::string::npos; }, 3000))
        << Text(IDC_TELEMETRY);
    EXPECT_NE(Text(IDC_TELEMETRY).find("轨迹偏移 +0.1 s"), std::string::npos)
        << Text(IDC_TELEMETRY);
    Screenshot("settings_read_only_shift");
    // cameras.ini failed too, and the volume again: no second box.
    dlg->ChangeVolume(1);
    PumpMessagesFor(200);
    EXPECT_EQ(SettingsBoxes().size(), 1u);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

} // namespace
