// The window's export: x marks the 30 s around the picture on screen (20 s
// before, 10 s after), i and o the start and the end, the line shows the
// marks; Ctrl+E writes the span's package into the videos folder on a worker
// (the line shows its progress and where it went), and the package checks.
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <cstdio>

#include "tests/support/shell_output.h"
#include "tests/support/scratch_folder.h"

namespace
{

class ExportViewTest : public MainWindowTest
{
  protected:
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(150);
    }
    bool WaitMapPage()
    {
        return Wait([&] { return dlg->Page().IsBound() && !dlg->Browser().GetBusy(); }, 10000);
    }
};

} // namespace

TEST_F(ExportViewTest, MarksTheSpanAndCtrlEWritesItsPackage)
{
    const std::string videos = wayloom_test::MakeTempDir() + "/Videos"; // made by the export
    setenv("XDG_VIDEOS_DIR", videos.c_str(), 1);
    OpenThroughMenu(Fixture("gps/camm6.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    // Nothing marked: Ctrl+E does nothing.
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);
    Key("ctrl+e");
    EXPECT_TRUE(dlg->LastExportFolder().empty());
    dlg->SeekBy(25);
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:26/"; }, 10000));
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == 2; }, 2000));
    PumpMessagesFor(300);
    const int64_t picture = dlg->PictureTimeUs();
    dlg->GetDlgItem(IDC_VIDEO_AREA)->SetFocus();
    PumpMessagesFor(50);
    Key("x");
    ASSERT_TRUE(dlg->Marks().has_in && dlg->Marks().has_out);
    EXPECT_EQ(dlg->Marks().in_us, picture - 20000000);
    EXPECT_EQ(dlg->Marks().out_us, picture + 10000000);
    EXPECT_NE(Text(IDC_TELEMETRY).find("片段 00:00:0"), std::string::npos) << Text(IDC_TELEMETRY);
    // i moves the start to the picture on screen; the seek bar shows both.
    Key("i");
    EXPECT_EQ(dlg->Marks().in_us, picture);
    EXPECT_EQ(dlg->Marks().out_us, picture + 10000000);
    EXPECT_EQ(dlg->Slider().GetMarkIn(), int(picture / 1000));
    EXPECT_EQ(dlg->Slider().GetMarkOut(), int(picture / 1000) + 10000);
    const std::string shot = Screenshot("export_marked");
    CRect bar;
    dlg->Slider().GetWindowRect(&bar);
    // The end mark's red tick is on the bar.
    char crop[96];
    std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", bar.Width(), bar.Height(), bar.left, bar.top);
    const std::string red = wayloom_test::ShellOutput(
        "convert '" + shot + "' -crop " + crop +
        " -fx 'r>0.75 && g<0.25 && b<0.25 ? 1 : 0' -format '%[fx:mean*w*h]' info:");
    EXPECT_GE(std::atof(red.c_str()), 3) << red;

    // Ctrl+E opens "导出片段…" with the span and the folder filled in.
    Key("ctrl+e");
    CExportDlg* export_dlg = dlg->ExportDialog();
    ASSERT_NE(export_dlg, nullptr);
    ASSERT_TRUE(Wait([&] { return export_dlg->IsWindowVisible() != FALSE; }, 3000));
    CString span;
    export_dlg->GetDlgItem(IDC_EXPORT_SPAN)->GetWindowText(span);
    EXPECT_NE(std::string(span).find("\u2013"), std::string::npos) << std::string(span);
    const std::string asked = export_dlg->Folder();
    EXPECT_EQ(asked.rfind(videos + "/Wayloom/camm6_00-00-", 0), 0u) << asked;
    Screenshot("export_dialog");
    CWnd* start = export_dlg->GetDlgItem(IDC_EXPORT_START);
    ASSERT_TRUE(start && start->GetWidget());
    gtk_button_clicked(GTK_BUTTON(start->GetWidget()));
    ASSERT_TRUE(Wait([&] { return !dlg->LastExportFolder().empty(); }, 30000))
        << Text(IDC_TELEMETRY);
    const std::string folder = dlg->LastExportFolder();
    EXPECT_EQ(folder, asked);
    EXPECT_NE(Text(IDC_TELEMETRY).find("已导出 " + folder), std::string::npos)
        << Text(IDC_TELEMETRY);
    // The dialog: the bar full, the line of where it went.
    EXPECT_EQ(export_dlg->Progress().Share(), 1000);
    CString status_text;
    export_dlg->GetDlgItem(IDC_EXPORT_STATUS)->GetWindowText(status_text);
    EXPECT_NE(std::string(status_text).find(folder), std::string::npos) << std::string(status_text);
    PumpMessagesFor(300);
    Screenshot("export_done");
    // Cancel closes it once nothing runs.
    gtk_button_clicked(GTK_BUTTON(export_dlg->GetDlgItem(IDCANCEL)->GetWidget()));
    ASSERT_TRUE(Wait([&] { return export_dlg->IsWindowVisible() == FALSE; }, 3000));
    int status = -1;
    wayloom_test::ShellOutput("cd '" + folder + "' && sha256sum --strict -c SHA256SUMS", &status);
    EXPECT_EQ(status, 0);
    wayloom_test::ShellOutput(
        "cmp '" + folder + "/originals/camm6.mp4' '" + Fixture("gps/camm6.mp4") + "'", &status);
    EXPECT_EQ(status, 0);
    // The summary page carries the map view's own picture, inline (a PNG the
    // browser drew of the page; its size is the map view's).
    const std::string page = wayloom_test::ShellOutput("cat '" + folder + "/summary.html'");
    const size_t img = page.find("src=\"data:image/png;base64,");
    ASSERT_NE(img, std::string::npos);
    const size_t b64 = page.find(',', img) + 1;
    // The PNG's header: its width and height at bytes 16..23.
    std::vector<uint8_t> head;
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = b64; i + 4 <= b64 + 32 && i + 4 <= page.size(); i += 4) {
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k)
            n = n << 6 | uint32_t(digits.find(page[i + k]));
        head.insert(head.end(), {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    }
    ASSERT_EQ(head.size(), 24u);
    EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
    CRect map_rect;
    dlg->Browser().GetClientRect(&map_rect);
    const int png_w = head[18] << 8 | head[19], png_h = head[22] << 8 | head[23];
    EXPECT_EQ(png_w, map_rect.Width());
    EXPECT_EQ(png_h, map_rect.Height());
    EXPECT_EQ(page.find("class=\"track\""), std::string::npos);
    // The cut holds the 10 s from the key frame at or before the mark.
    const std::string exif = wayloom_test::ShellOutput(
        "exiftool -ee -n -G3 -a -SampleTime '" + folder + "/cut.mp4' | grep -c 'Sample Time'");
    EXPECT_GE(std::atoi(exif.c_str()), 10) << exif;
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    wayloom_test::RemoveTree(videos.substr(0, videos.rfind('/')));
}

// Over a trip: i in the first clip and o in the second make one span on the
// trip's clock; each clip's seek bar shows its part; the dialog's choice of
// the cut alone writes the cuts across both clips and no package.
TEST_F(ExportViewTest, MarksAcrossATripsClipsAndExportsTheChosenCut)
{
    const std::string videos = wayloom_test::MakeTempDir() + "/Videos";
    setenv("XDG_VIDEOS_DIR", videos.c_str(), 1);
    ASSERT_TRUE(WaitMapPage());
    const std::string card = std::string(WAYLOOM_FIXTURE_DIR) + "/trip/card";
    dlg->OpenTrip({card});
    ASSERT_TRUE(
        Wait([&] { return State() == PLAY_STATE_PLAYING && dlg->PictureTimeUs() > 0; }, 10000));
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 2000));
    PumpMessagesFor(200);
    ASSERT_EQ(dlg->Trip().ClipIndex(), 0u);
    const int64_t first_picture = dlg->PictureTimeUs();
    ASSERT_TRUE(dlg->MarkForExport('I'));
    EXPECT_EQ(dlg->Marks().in_us, first_picture);
    EXPECT_EQ(dlg->Slider().GetMarkIn(), int(first_picture / 1000));
    // The second clip (4 s on the trip's clock).
    ASSERT_TRUE(dlg->StepTrip(1));
    ASSERT_TRUE(Wait(
        [&] {
            return dlg->Trip().ClipIndex() == 1 && State() == PLAY_STATE_PLAYING &&
                   dlg->PictureTimeUs() != INT64_MIN;
        },
        10000));
    // Its seek bar: the span runs in from its start, no end yet.
    EXPECT_EQ(dlg->Slider().GetMarkIn(), -1);
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 2000));
    PumpMessagesFor(200);
    const int64_t second_picture = dlg->PictureTimeUs();
    ASSERT_TRUE(dlg->MarkForExport('O'));
    ASSERT_TRUE(dlg->Marks().has_in && dlg->Marks().has_out);
    EXPECT_EQ(dlg->Marks().in_us, first_picture);
    EXPECT_EQ(dlg->Marks().out_us, 4000000 + second_picture);
    EXPECT_EQ(dlg->Slider().GetMarkIn(), 0);
    EXPECT_EQ(dlg->Slider().GetMarkOut(), int(second_picture / 1000));
    Screenshot("export_trip_marked");

    ASSERT_TRUE(dlg->ExportMarkedSpan());
    CExportDlg* export_dlg = dlg->ExportDialog();
    ASSERT_NE(export_dlg, nullptr);
    ASSERT_TRUE(Wait([&] { return export_dlg->IsWindowVisible() != FALSE; }, 3000));
    // The cut alone: package off, cut on (each a click, as the user makes it).
    auto toggle = [&](int id) {
        gtk_button_clicked(GTK_BUTTON(export_dlg->GetDlgItem(id)->GetWidget()));
        PumpMessagesFor(50);
    };
    if (export_dlg->Choices().package)
        toggle(IDC_EXPORT_PACKAGE);
    if (!export_dlg->Choices().cut)
        toggle(IDC_EXPORT_CUT);
    // The quality is one of three: a click on one clears the others.
    if (!export_dlg->Choices().burn_in)
        toggle(IDC_EXPORT_BURN_IN);
    EXPECT_TRUE(export_dlg->GetDlgItem(IDC_EXPORT_SMALL)->IsWindowEnabled());
    toggle(IDC_EXPORT_SMALL);
    EXPECT_EQ(export_dlg->Choices().quality, "small");
    auto checked = [&](int id) {
        return static_cast<CButton*>(export_dlg->GetDlgItem(id))->GetCheck() == BST_CHECKED;
    };
    EXPECT_TRUE(checked(IDC_EXPORT_SMALL));
    EXPECT_FALSE(checked(IDC_EXPORT_HIGH) || checked(IDC_EXPORT_NORMAL));
    toggle(IDC_EXPORT_HIGH);
    EXPECT_EQ(export_dlg->Choices().quality, "high");
    EXPECT_FALSE(checked(IDC_EXPORT_SMALL) || checked(IDC_EXPORT_NORMAL));
    EXPECT_EQ(LoadSpanExportChoices().quality, "high");
    toggle(IDC_EXPORT_BURN_IN);
    EXPECT_FALSE(export_dlg->GetDlgItem(IDC_EXPORT_SMALL)->IsWindowEnabled());
    const SpanExportChoices chosen = export_dlg->Choices();
    EXPECT_TRUE(chosen.cut && !chosen.package && !chosen.burn_in);
    // Remembered for the next time.
    EXPECT_FALSE(LoadSpanExportChoices().package);
    EXPECT_TRUE(LoadSpanExportChoices().cut);
    // The package's zip does not apply without the package.
    EXPECT_FALSE(export_dlg->GetDlgItem(IDC_EXPORT_ZIP)->IsWindowEnabled());
    Screenshot("export_trip_dialog");
    const std::string asked = export_dlg->Folder();
    EXPECT_EQ(asked.rfind(videos + "/Wayloom/2024_0309_143000_F_", 0), 0u) << asked;
    gtk_button_clicked(GTK_BUTTON(export_dlg->GetDlgItem(IDC_EXPORT_START)->GetWidget()));
    ASSERT_TRUE(Wait([&] { return !dlg->LastExportFolder().empty(); }, 30000))
        << Text(IDC_TELEMETRY);
    const std::string folder = dlg->LastExportFolder();
    EXPECT_EQ(folder, asked);
    // Both channels' cuts with their tracks; nothing of a package.
    int status = -1;
    const std::string names = wayloom_test::ShellOutput("ls '" + folder + "'", &status);
    EXPECT_EQ(names, "cut_front.csv\ncut_front.gpx\ncut_front.kml\ncut_front.mp4\ncut_rear.csv\n"
                     "cut_rear.gpx\ncut_rear.kml\ncut_rear.mp4\n");
    // The front cut runs across the join: pictures from both clips
    // (10 fps, key frame every second or so: at least the marked span).
    const std::string frames = wayloom_test::ShellOutput(
        "ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets "
        "-of csv=p=0 '" +
        folder + "/cut_front.mp4'");
    EXPECT_GE(std::atoi(frames.c_str()),
              int((4000000 + second_picture - first_picture) / 100000) - 1)
        << frames;
    gtk_button_clicked(GTK_BUTTON(export_dlg->GetDlgItem(IDCANCEL)->GetWidget()));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    std::system(("rm -rf '" + videos.substr(0, videos.rfind('/')) + "'").c_str());
}
