// The drives list in the real dialog: a card of three drives on two days
// listed by day with their figures, the playing one marked; a click on a row
// plays that drive, named in the menu bar as well as in the title; and
// the units chosen in the menu, applied to the telemetry line and the
// figures and remembered.
#include "main_window_harness.h"
#include "tests/support/scoped_env.h"

#include <gdk/gdkx.h>

#include "display_units.h"
#include "platform/profile.h"

namespace
{
const std::string kDrives = std::string(WAYLOOM_FIXTURE_DIR) + "/trip/drives";

class DrivesTest : public MainWindowTest
{
  protected:
    std::string Title()
    {
        CString t;
        dlg->GetWindowText(t);
        return t.str();
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(100);
    }
    // The rows of the list as shown.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        CListBox& list = dlg->Drives().List();
        for (int i = 0; i < list.GetCount(); ++i)
            rows.push_back((list.IsHeading(i) ? "# " : "") + list.GetText(i));
        return rows;
    }
    // The first drive's first clip playing, the list open with a row per drive.
    void OpenList()
    {
        dlg->OpenTrip({kDrives});
        ASSERT_TRUE(Wait([&] {
            return State() == PLAY_STATE_PLAYING &&
                   Title().find("2024_0309_143000_F.MP4 1/2") != std::string::npos &&
                   dlg->Trip().Trips().size() == 3;
        })) << Title();
        Key("l");
        ASSERT_TRUE(Wait([&] { return dlg->Drives().IsOpen() && Rows().size() == 5; }, 5000));
    }
};
} // namespace

TEST_F(DrivesTest, TheListShowsTheDrivesByDayAndAClickPlaysOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenList());
    // Start times come from GPS and are shown in local time, like the title.
    const std::string day1 = TripTimeText(1709994600LL * 1000000, true).substr(0, 10);
    const std::string day2 = TripTimeText(1710062100LL * 1000000, true).substr(0, 10);
    std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "# " + day1);
    EXPECT_EQ(rows[0 + 3], "# " + day2) << "a heading for each day";
    EXPECT_EQ(rows[1].rfind("\u25b6 ", 0), 0u) << "the drive playing is marked: " << rows[1];
    EXPECT_NE(rows[1].find("00:00:08"), std::string::npos) << "two clips of 4 s: " << rows[1];
    EXPECT_NE(rows[1].find("2 段"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find(" m "), std::string::npos) << "its distance: " << rows[1];
    EXPECT_EQ(rows[1].find("锁定"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("锁定 1"), std::string::npos) << "kept in Event/: " << rows[2];
    EXPECT_EQ(rows[2].rfind("    ", 0), 0u) << rows[2];
    EXPECT_EQ(dlg->Drives().List().GetCurSel(), 1);
    EXPECT_NE(dlg->Drives().FiguresShown().find("km/h"), std::string::npos)
        << dlg->Drives().FiguresShown();
    EXPECT_EQ(dlg->MenuBarText(), "2024_0309_143000_F.MP4 \u00b7 1/2");

    // A click on the second drive's row, with the pointer.
    PumpMessagesFor(200);
    const CRect r = dlg->Drives().List().GetItemScreenRect(2);
    ASSERT_FALSE(r.IsRectEmpty());
    const std::string click = "xdotool mousemove --sync " + std::to_string(r.left + r.Width() / 3) +
                              " " + std::to_string(r.top + r.Height() / 2) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_TRUE(Wait(
        [&] {
            return State() == PLAY_STATE_PLAYING &&
                   Title().find("2024_0309_160500_F.MP4 1/1") != std::string::npos;
        },
        10000))
        << Title();
    EXPECT_EQ(dlg->Trip().TripIndex(), 1u);
    EXPECT_EQ(std::string(dlg->play_path), kDrives + "/Event/2024_0309_160500_F.MP4");
    EXPECT_TRUE(
        Wait([&] { return dlg->MenuBarText() == "2024_0309_160500_F.MP4 \u00b7 1/1"; }, 3000))
        << "the clip is named in the window: " << dlg->MenuBarText();
    rows = Rows();
    EXPECT_EQ(rows[2].rfind("\u25b6 ", 0), 0u) << "the mark moved: " << rows[2];
    EXPECT_EQ(rows[1].rfind("    ", 0), 0u) << rows[1];
    EXPECT_EQ(dlg->Drives().List().GetCurSel(), 2);
    EXPECT_TRUE(wayloom_test::WaitForFrame(dlg->Drives().List().GetWidget()));
    Screenshot("drives_list_clicked");
    // Escape hides the list; the key brings it back.
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    EXPECT_EQ(dlg->MenuBarText(), "") << "nothing plays, nothing is named";
    Key("l");
    EXPECT_TRUE(Wait([&] { return dlg->Drives().IsOpen(); }, 3000));
}

TEST_F(DrivesTest, UnitsApplyToTheLineAndTheFiguresAndAreRemembered)
{
    std::string config = wayloom_test::MakeTempDir();
    wayloom_test::ScopedEnv settings("XDG_CONFIG_HOME", config);
    ASSERT_NO_FATAL_FAILURE(OpenList());
    ASSERT_TRUE(Wait([&] { return Text(IDC_TELEMETRY).find(" km/h") != std::string::npos; }, 5000))
        << Text(IDC_TELEMETRY);
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
    EXPECT_EQ(dlg->MenuItemTexts(ID_UNITS_MENU),
              (std::vector<std::string>{"✓ 公制 (km/h, m)", "    英制 (mph, ft)"}));
    Menu(ID_UNITS_IMPERIAL);
    // At once, though paused.
    EXPECT_NE(Text(IDC_TELEMETRY).find(" mph"), std::string::npos) << Text(IDC_TELEMETRY);
    EXPECT_EQ(Text(IDC_TELEMETRY).find("km/h"), std::string::npos) << Text(IDC_TELEMETRY);
    const std::string figures = dlg->Drives().FiguresShown();
    EXPECT_NE(figures.find(" mph"), std::string::npos) << figures;
    EXPECT_EQ(figures.find("km/h"), std::string::npos) << figures;
    EXPECT_NE(Rows()[1].find(" ft "), std::string::npos)
        << "short distances in feet: " << Rows()[1];
    EXPECT_EQ(dlg->Drives().List().GetCurSel(), 1) << "the playing drive stays selected";
    EXPECT_EQ(AfxGetProfileInt("Settings", "Units", -1), 1);
    EXPECT_EQ(dlg->MenuItemTexts(ID_UNITS_MENU),
              (std::vector<std::string>{"    公制 (km/h, m)", "✓ 英制 (mph, ft)"}));
    EXPECT_TRUE(wayloom_test::WaitForFrame(dlg->Drives().List().GetWidget()));
    Screenshot("drives_units_imperial");
    Menu(ID_UNITS_METRIC);
    EXPECT_NE(Text(IDC_TELEMETRY).find(" km/h"), std::string::npos) << Text(IDC_TELEMETRY);
    EXPECT_EQ(AfxGetProfileInt("Settings", "Units", -1), 0);
    Menu(ID_UNITS_IMPERIAL);
    // The next start takes the stored choice.
    SetDisplayUnits(UnitSystem::kMetric);
    LoadDisplayUnits();
    EXPECT_EQ(DisplayUnits(), UnitSystem::kImperial);
    Menu(ID_UNITS_METRIC);
}
