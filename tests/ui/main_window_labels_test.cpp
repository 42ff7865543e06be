// The time labels of the control bar in the real dialog: each shows its whole
// text inside its own rectangle, as the toolkit lays the text out, so that
// elapsed and total read as one "00:00:07/00:03:00" without running into each
// other; a text that fits keeps the natural font.
#include <algorithm>

#include "main_window_harness.h"

#include <gdk/gdkx.h>

namespace
{
const char* kLong = "gps/gps_base.mp4"; // 3 min

GtkWidget* LabelWidget(CWayloomDlg* dlg, int id)
{
    return dlg->GetDlgItem(id)->GetWidget();
}

// The pixels the label's text takes as laid out (ink and logical extents),
// counted from the label's left edge.
int LaidOutRight(GtkWidget* label)
{
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), &ink, &logical);
    return std::max(logical.x + logical.width, ink.x + ink.width);
}

// The width of text in the label's own font without any fitting.
int NaturalWidth(GtkWidget* label, const char* text)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(label, text);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return w;
}

struct LabelCase {
    int id;
    const char* text;
};
const LabelCase kLabelCases[] = {
    {IDC_ELAPSED, "00:00:00/"}, {IDC_ELAPSED, "00:00:07/"}, {IDC_ELAPSED, "10:00:00/"},
    {IDC_TOTAL, "00:00:00"},    {IDC_TOTAL, "10:00:00"},
};

class TimeLabelsTest : public MainWindowTest
{
  protected:
    // Every case's text, set as the engine's reports set it, lies within the
    // label's rectangle, and the label is no wider than that rectangle.
    void ExpectEveryTextFits(const char* when)
    {
        for (const LabelCase& c : kLabelCases) {
            CWnd* label = dlg->GetDlgItem(c.id);
            label->SetWindowText(c.text);
            CRect r;
            label->GetClientRect(&r);
            GtkWidget* w = LabelWidget(dlg.get(), c.id);
            // Once the toolkit has laid the label out again.
            ASSERT_TRUE(WaitForFrame()) << when;
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            EXPECT_EQ(a.width, r.Width()) << when << ": \"" << c.text << "\" in control " << c.id;
            EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(w)), c.text) << when;
            EXPECT_LE(LaidOutRight(w), r.Width())
                << when << ": \"" << c.text << "\" in control " << c.id;
        }
    }
};

TEST_F(TimeLabelsTest, EveryTimeTextFitsItsLabelAtTheSmallestAndTheMaximisedSize)
{
    // Shown as while a file plays, so the toolkit gives them their size.
    dlg->GetDlgItem(IDC_ELAPSED)->ShowWindow(SW_SHOW);
    dlg->GetDlgItem(IDC_TOTAL)->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitLaidOut());
    ExpectEveryTextFits("reference size");
    // The desktop's font sets these texts wider than the template's
    // rectangles at the reference size: the fitting is what makes them fit.
    CRect elapsed;
    dlg->GetDlgItem(IDC_ELAPSED)->GetClientRect(&elapsed);
    RecordProperty("natural_elapsed_width",
                   NaturalWidth(LabelWidget(dlg.get(), IDC_ELAPSED), "00:00:07/"));
    RecordProperty("elapsed_rect_width", elapsed.Width());

    // Maximised, the labels are wider; a text that fits keeps its natural width.
    dlg->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(Wait([&] { return dlg->IsZoomed() && dlg->video_area_ready.load() == 1; }, 5000));
    // The toolkit follows the layout of the maximised size.
    ASSERT_TRUE(WaitLaidOut());
    ExpectEveryTextFits("maximised");
    for (const LabelCase& c : kLabelCases) {
        GtkWidget* w = LabelWidget(dlg.get(), c.id);
        CRect r;
        dlg->GetDlgItem(c.id)->GetClientRect(&r);
        if (NaturalWidth(w, c.text) > r.Width())
            continue;
        dlg->GetDlgItem(c.id)->SetWindowText(c.text);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(w)), nullptr, &logical);
        EXPECT_EQ(logical.width, NaturalWidth(w, c.text)) << "maximised: \"" << c.text << "\"";
    }
    dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(Wait([&] { return !dlg->IsZoomed() && dlg->video_area_ready.load() == 1; }, 5000));
    ASSERT_TRUE(WaitLaidOut());
    ExpectEveryTextFits("restored");
}

TEST_F(TimeLabelsTest, ThePlayingWindowShowsElapsedAndTotalSideBySide)
{
    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:01/"; }, 5000));
    Click(IDC_PAUSE);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 2000));
    // The last time shown laid out and drawn.
    ASSERT_TRUE(WaitForFrame());

    // The elapsed text ends where the total's rectangle begins.
    CRect elapsed, total;
    dlg->GetDlgItem(IDC_ELAPSED)->GetWindowRect(&elapsed);
    dlg->GetDlgItem(IDC_TOTAL)->GetWindowRect(&total);
    EXPECT_EQ(elapsed.right, total.left);
    EXPECT_LE(LaidOutRight(LabelWidget(dlg.get(), IDC_ELAPSED)), elapsed.Width())
        << Text(IDC_ELAPSED);
    EXPECT_LE(LaidOutRight(LabelWidget(dlg.get(), IDC_TOTAL)), total.Width()) << Text(IDC_TOTAL);
    GtkAllocation a;
    gtk_widget_get_allocation(LabelWidget(dlg.get(), IDC_ELAPSED), &a);
    EXPECT_EQ(a.width, elapsed.Width());
    gtk_widget_get_allocation(LabelWidget(dlg.get(), IDC_TOTAL), &a);
    EXPECT_EQ(a.width, total.Width());

    // The window as it is on screen, for looking at.
    std::string dir = std::string(WAYLOOM_BINARY_DIR) + "/tests/ui/artefacts";
    std::system(("mkdir -p '" + dir + "'").c_str());
    GtkWidget* top = gtk_widget_get_toplevel(LabelWidget(dlg.get(), IDC_ELAPSED));
    std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
    std::string shot = dir + "/time_labels_playing.png";
    EXPECT_EQ(std::system(("import -window " + xid + " '" + shot + "' 2>/dev/null").c_str()), 0);
    RecordProperty("screenshot", shot);
}
} // namespace
