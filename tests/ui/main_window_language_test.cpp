// The window in English: the real dialog under LANGUAGE=en with the English
// catalogue built from po/en.po, its buttons, menu, boxes and volume text,
// and a screenshot of it. (Every other window test runs without a catalogue
// and sees the program's own texts.)
#include "main_window_harness.h"

#include "help_text.h"

#include "platform/translate.h"
#include "volume.h"

namespace
{
class LanguageTest : public MainWindowTest
{
  protected:
    static void SetUpTestSuite()
    {
        // A UTF-8 locale that every system has: gettext ignores LANGUAGE
        // under the plain C locale.
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANGUAGE", "en", 1);
        setenv("WAYLOOM_LOCALEDIR", WAYLOOM_BINARY_DIR "/locale", 1);
        MainWindowTest::SetUpTestSuite();
        AfxSetTextDomain("wayloom");
    }
    // The menu bar's labels, in order, and those of its first menu.
    std::vector<std::string> MenuTexts()
    {
        std::vector<std::string> out;
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            if (GTK_IS_MENU_ITEM(w)) {
                out.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(w)));
                if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w)))
                    walk(sub);
                return;
            }
            if (GTK_IS_CONTAINER(w)) {
                GList* children = gtk_container_get_children(GTK_CONTAINER(w));
                for (GList* l = children; l; l = l->next)
                    walk(GTK_WIDGET(l->data));
                g_list_free(children);
            }
        };
        walk(top);
        return out;
    }
};

TEST_F(LanguageTest, TheWindowReadsInEnglish)
{
    EXPECT_STREQ(AfxTextDomainFolder(), WAYLOOM_BINARY_DIR "/locale");
    struct Button {
        int id;
        const char* text;
    } buttons[] = {{IDC_REWIND, "Rewind"},
                   {IDC_PAUSE, "Pause"},
                   {IDC_PLAY, "Play"},
                   {IDC_STOP, "Stop"},
                   {IDC_FAST_FORWARD, "Fwd"},
                   {IDC_CLEAR_TRACK, "Clear"},
                   {IDC_SHOW_TRACK_ONLY, "Track only"}};
    for (const Button& b : buttons) {
        EXPECT_EQ(Text(b.id), b.text) << b.id;
        // The English text fits its button at the window's smallest size.
        GtkWidget* w = dlg->GetDlgItem(b.id)->GetWidget();
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(w, &minimum, &natural);
        CRect r;
        dlg->GetDlgItem(b.id)->GetWindowRect(&r);
        EXPECT_LE(natural, r.Width()) << b.text;
        // With room to spare: the text does not run into the button's edges.
        int text_min = 0, text_natural = 0;
        gtk_widget_get_preferred_width(gtk_bin_get_child(GTK_BIN(w)), &text_min, &text_natural);
        EXPECT_LE(text_natural + 8, r.Width()) << b.text;
    }
    // The map sources: the pages' own tile service (named by its host), chosen, and the outline.
    std::string host = tiles->UrlTemplate().substr(7);
    host = host.substr(0, host.find('/'));
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Menu",
                                                     "Open file…",
                                                     "Recent files",
                                                     "(none)",
                                                     "Open folder…",
                                                     "Drives",
                                                     "Play",
                                                     "Pause",
                                                     "Stop",
                                                     "Previous clip",
                                                     "Next clip",
                                                     "Other camera",
                                                     "Cameras",
                                                     "✓ Picture in picture",
                                                     "    Side by side",
                                                     "    Grid",
                                                     "    Main camera alone",
                                                     "    Mirror the inset",
                                                     "    Move the inset",
                                                     "Playback speed",
                                                     "    0.25×",
                                                     "    0.5×",
                                                     "    0.75×",
                                                     "✓ 1×",
                                                     "    1.25×",
                                                     "    1.5×",
                                                     "    2×",
                                                     "    4×",
                                                     "    8×",
                                                     "    16×",
                                                     "Export GPX…",
                                                     "Export span…",
                                                     "Load track…",
                                                     "Timeline marks",
                                                     "(none)",
                                                     "Impact threshold",
                                                     "    0.2 g",
                                                     "    0.3 g",
                                                     "✓ 0.4 g",
                                                     "    0.6 g",
                                                     "    0.8 g",
                                                     "    1.0 g",
                                                     "Speed limit",
                                                     "✓ No marks",
                                                     "    50 km/h",
                                                     "    80 km/h",
                                                     "    100 km/h",
                                                     "    120 km/h",
                                                     "    130 km/h",
                                                     "Map source",
                                                     "✓ " + host,
                                                     "    Built-in outline",
                                                     "Units",
                                                     "✓ Metric (km/h, m)",
                                                     "    Imperial (mph, ft)",
                                                     "Time and speed on the picture",
                                                     "✓ In full screen (T)",
                                                     "    In the window (T)",
                                                     "Quit"}));

    // A box gets its text in English; the exit question among them.
    seam->QueueMessageBoxAnswer(IDCANCEL);
    Menu(ID_EXIT);
    ASSERT_EQ(seam->MessageBoxes().size(), 1u);
    EXPECT_EQ(seam->MessageBoxes()[0].text, "Do you really want to quit?");
    EXPECT_TRUE(dlg->IsRunning());

    // Texts made while it runs, and a file that plays.
    OpenThroughMenu(Fixture("gps/novatek_1j.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    EXPECT_EQ(dlg->MenuBarState(), "\u25B6 Playing");
    dlg->ChangeVolume(-1);
    EXPECT_EQ(dlg->MenuBarText(), "Volume 95%");
    dlg->ToggleMute();
    EXPECT_EQ(dlg->MenuBarText(), "Muted");
    dlg->ToggleMute();
    player_set_volume(kVolumeMax);
    Screenshot("english");
}

TEST_F(LanguageTest, TheMapPageReadsInEnglishToo)
{
    ASSERT_TRUE(Wait([&] { return dlg->Page().IsBound() && !dlg->Browser().GetBusy(); }, 10000));
    ASSERT_TRUE(Wait([&] { return PageEval("typeof setPageTexts") == "function"; }, 5000));
    // The controls' texts and titles, once the table has reached the page.
    ASSERT_TRUE(Wait(
        [&] { return PageEval("document.querySelectorAll('[title=\"Zoom in\"]').length") == "1"; },
        5000))
        << PageEval("document.body.innerHTML.length");
    std::string text = PageEval("document.body.innerText");
    EXPECT_NE(text.find("Outline"), std::string::npos) << text;
    EXPECT_EQ(text.find("轮廓"), std::string::npos) << text;
    EXPECT_EQ(PageEval("document.querySelectorAll('[title=\"缩小\"]').length"), "0");
    // The trace's buttons and the failed-tiles note.
    EXPECT_EQ(PageEval("document.querySelector('.wayloom-follow').textContent"), "Follow");
    EXPECT_EQ(PageEval("document.querySelector('.wayloom-all').textContent"), "All");
    EXPECT_EQ(PageEval("document.querySelector('.wayloom-tile-note').textContent"),
              "Map tiles cannot be loaded");
    // Shown, it is one line at the window's first size, in full.
    EXPECT_EQ(
        PageEval("(function () { var n = document.querySelector('.wayloom-tile-note'); "
                 "n.style.display = 'block'; var one = n.offsetHeight < 2 * 13 + 6 && "
                 "n.scrollWidth <= n.clientWidth; n.style.display = 'none'; return one; })()"),
        "true");
    // A title the library writes later, as the overview is folded away.
    EXPECT_EQ(
        PageEval("(function () { var t = document.querySelector('[title=\"Hide the overview\"]');"
                 " if (!t) return 'none'; t.click(); return 'clicked'; })()"),
        "clicked");
    EXPECT_TRUE(Wait(
        [&] {
            return PageEval("document.querySelectorAll('[title=\"Show the overview\"]').length") ==
                   "1";
        },
        3000));
    // The page's alert, after a whole track is drawn.
    seam->QueueFileDialogAnswer(Fixture("gps/nmea_box.mp4"));
    Click(IDC_SHOW_TRACK_ONLY);
    ASSERT_TRUE(Wait(
        [&] {
            for (const auto& b : seam->MessageBoxes())
                if (b.origin == BoxOrigin::PageAlert)
                    return true;
            return false;
        },
        8000));
    for (const auto& b : seam->MessageBoxes()) {
        if (b.origin == BoxOrigin::PageAlert) {
            EXPECT_EQ(b.text, "The GPS track has been loaded!");
        }
    }
}

TEST_F(LanguageTest, ATextWithNoTranslationStaysAsWritten)
{
    EXPECT_STREQ(AfxTranslate("00:00:00/"), "00:00:00/");
    EXPECT_STREQ(AfxTranslate("没有这个文本"), "没有这个文本");
    EXPECT_STREQ(AfxTranslate(""), "");
    EXPECT_EQ(AfxTranslate(nullptr), nullptr);
}
} // namespace

// F1's keys (the text its box shows, see main_window_help_test) in English,
// one key a row; none of the program's own texts left.
TEST_F(LanguageTest, TheHelpBoxReadsInEnglish)
{
    const std::string text = WayloomWindowHelpText();
    EXPECT_EQ(text.rfind("Keys:\n", 0), 0u) << text;
    for (const char* row :
         {"Space, P\tpause / resume\n", "Enter\tclose the window without asking\n",
          "Ctrl+O\tOpen file…\n", "F1\tthis help\n"})
        EXPECT_NE(text.find(row), std::string::npos) << row << " in " << text;
    for (unsigned char c : text)
        ASSERT_FALSE(c >= 0xE4 && c <= 0xE9) << "a Chinese text left in " << text;
}
