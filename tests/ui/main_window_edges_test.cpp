// What a user sees of the control bar, read from the screen: the seek bar's
// played part, thumb and hover at the window's sizes; the playing/paused mark;
// the bar, the time and the line kept (reset) after a stop. And of the map:
// the whole track in its own colour and in view, offered for the file that
// plays, and the start view (the last place, or the world).
#include "main_window_harness.h"

#include <gdk/gdkx.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gps/demuxer.h"
#include "time_text.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_output.h"

namespace
{

const char* kLong = "gps/gps_base.mp4"; // 3 min

struct Rgb {
    int r = -1, g = -1, b = -1;
};

Rgb PixelOf(const std::string& shot, int x, int y)
{
    char cmd[512];
    std::snprintf(cmd, sizeof cmd,
                  "convert '%s' -format '%%[fx:int(255*p{%d,%d}.r)] "
                  "%%[fx:int(255*p{%d,%d}.g)] %%[fx:int(255*p{%d,%d}.b)]' info:",
                  shot.c_str(), x, y, x, y, x, y);
    Rgb c;
    if (std::sscanf(wayloom_test::ShellOutput(cmd).c_str(), "%d %d %d", &c.r, &c.g, &c.b) != 3)
        c = Rgb{};
    return c;
}

bool Near(const Rgb& c, COLORREF want)
{
    return std::abs(c.r - GetRValue(want)) <= 3 && std::abs(c.g - GetGValue(want)) <= 3 &&
           std::abs(c.b - GetBValue(want)) <= 3;
}

std::string Shown(const Rgb& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

class EdgesTest : public MainWindowTest
{
  protected:
    size_t PageAlerts()
    {
        size_t n = 0;
        for (const auto& b : seam->MessageBoxes())
            n += b.origin == BoxOrigin::PageAlert;
        return n;
    }
    bool WaitMap()
    {
        return Wait([&] {
            return dlg->Page().IsBound() && !dlg->Browser().GetBusy() &&
                   PageEval("typeof showWorld") == "function" && dlg->PageCalls().Waiting() == 0 &&
                   !dlg->Page().IsCalling();
        });
    }
    // A new window, as at the next start (the settings read anew).
    void Restart()
    {
        dlg->Teardown();
        dlg->DestroyWindow();
        dlg = std::make_unique<CWayloomDlg>();
        ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
        ASSERT_TRUE(Wait([&] { return dlg->network_state.load() == 1 && dlg->Page().IsBound(); }));
        ASSERT_TRUE(WaitMap());
    }
    CRect ScreenRect(int id)
    {
        CRect r;
        dlg->GetDlgItem(id)->GetWindowRect(&r);
        return r;
    }
    void PlayLongPaused()
    {
        OpenThroughMenu(Fixture(kLong));
        ASSERT_TRUE(WaitPlaying("00:03:00"));
        Click(IDC_PAUSE);
        ASSERT_EQ(State(), PLAY_STATE_PAUSED);
    }
    // The bar at `fraction` of the clip: the thumb, the played part left of
    // it and the rest right of it, each plain to see on the screen.
    void ExpectBarReads(const char* when, double fraction)
    {
        CBitmapSlider& bar = dlg->Slider();
        bar.SetPos(static_cast<int>(bar.GetRangeMax() * fraction));
        PumpMessagesFor(100);
        const CRect r = ScreenRect(IDC_SEEK_BAR);
        const std::string shot = Screenshot(std::string("edges_bar_") + when);
        const int thumb = r.left + bar.PosToPixel(bar.GetPos());
        const int mid = r.top + r.Height() / 2;
        const Rgb at_thumb = PixelOf(shot, thumb, mid);
        const Rgb played = PixelOf(shot, (r.left + thumb - 6) / 2, mid);
        const Rgb rest = PixelOf(shot, (thumb + 6 + r.right) / 2, mid);
        EXPECT_TRUE(Near(at_thumb, SLIDER_THUMB)) << when << ": thumb " << Shown(at_thumb) << shot;
        EXPECT_TRUE(Near(played, SLIDER_PLAYED)) << when << ": played " << Shown(played) << shot;
        EXPECT_TRUE(Near(rest, SLIDER_RAIL)) << when << ": rest " << Shown(rest) << shot;
        // The thumb is as tall as the bar (less its margins), a dark edge round it.
        EXPECT_TRUE(Near(PixelOf(shot, thumb, r.top + 2), SLIDER_THUMB)) << when << shot;
        EXPECT_TRUE(Near(PixelOf(shot, thumb, r.bottom - 3), SLIDER_THUMB)) << when << shot;

        // The pointer over the bar: the thumb lights up and a mark stands at
        // the pointer.
        const int hover = (thumb + 6 + r.right) / 2;
        ASSERT_EQ(
            std::system(
                ("xdotool mousemove " + std::to_string(hover) + " " + std::to_string(mid)).c_str()),
            0);
        ASSERT_TRUE(Wait([&] { return bar.IsHovering(); }, 3000)) << when;
        PumpMessagesFor(100);
        const std::string hot = Screenshot(std::string("edges_bar_hover_") + when);
        EXPECT_TRUE(Near(PixelOf(hot, thumb, mid), SLIDER_THUMB_HOT))
            << when << ": hovered thumb " << Shown(PixelOf(hot, thumb, mid)) << hot;
        EXPECT_TRUE(Near(PixelOf(hot, hover, r.top + 2), SLIDER_HOVER_MARK)) << when << hot;
        // And away again: as before.
        ASSERT_EQ(std::system("xdotool mousemove 5 5"), 0);
        ASSERT_TRUE(Wait([&] { return !bar.IsHovering(); }, 3000)) << when;
        PumpMessagesFor(100);
        const std::string away = Screenshot(std::string("edges_bar_away_") + when);
        EXPECT_TRUE(Near(PixelOf(away, thumb, mid), SLIDER_THUMB)) << when << away;
    }
};

} // namespace

TEST_F(EdgesTest, SeekBarShowsThePlayedPartTheThumbAndTheHoverAtEverySize)
{
    PlayLongPaused();
    ExpectBarReads("reference", 0.5);
    dlg->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(Wait([&] { return dlg->IsZoomed() != FALSE; }, 5000));
    ASSERT_TRUE(WaitLaidOut());
    ExpectBarReads("maximised", 0.3);
}

TEST_F(EdgesTest, PlayStateIsMarkedAndStopKeepsTheSeekGroupReset)
{
    EXPECT_EQ(dlg->MenuBarState(), "") << "nothing chosen yet";
    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    EXPECT_EQ(dlg->MenuBarState(), "\u25B6 播放中");
    // Under way (a pause in the playback's first moments is another matter).
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:01/"; })) << Text(IDC_ELAPSED);
    Click(IDC_PAUSE);
    EXPECT_EQ(dlg->MenuBarState(), "\u275A\u275A 已暂停");
    PumpMessagesFor(300);
    Click(IDC_PLAY);
    EXPECT_EQ(dlg->MenuBarState(), "\u25B6 播放中");
    ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:02/"; })) << Text(IDC_ELAPSED);

    Click(IDC_STOP);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_STOPPED; }));
    EXPECT_EQ(dlg->MenuBarState(), "\u25A0 已停止");
    // Reset, and still there: the window keeps its shape.
    EXPECT_TRUE(Visible(IDC_SEEK_BAR));
    EXPECT_TRUE(Visible(IDC_ELAPSED));
    EXPECT_TRUE(Visible(IDC_TOTAL));
    EXPECT_TRUE(Visible(IDC_TELEMETRY));
    EXPECT_EQ(Text(IDC_ELAPSED), "00:00:00/");
    EXPECT_EQ(Text(IDC_TOTAL), "00:00:00");
    EXPECT_EQ(Text(IDC_TELEMETRY), "");
    EXPECT_EQ(dlg->Slider().GetPos(), 0);
    // The bar still reads on the screen: its rail across, the thumb at 0.
    const CRect r = ScreenRect(IDC_SEEK_BAR);
    const std::string shot = Screenshot("edges_stopped");
    EXPECT_TRUE(Near(PixelOf(shot, r.left + r.Width() / 2, r.top + r.Height() / 2), SLIDER_RAIL))
        << shot;
}

TEST_F(EdgesTest, ShowTrackOnlyOffersThePlayingFileAndShowsTheWholeTrackInItsOwnColour)
{
    ASSERT_TRUE(WaitMap());
    OpenThroughMenu(Fixture("gps/nmea_box.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return std::atoi(PageEval("positions.length").c_str()) >= 2; }, 8000));
    Click(IDC_PAUSE);
    const size_t dialogs = seam->FileDialogs().size();

    // The file that plays is offered first: Yes draws its track, no file dialog.
    seam->QueueMessageBoxAnswer(IDYES);
    Click(IDC_SHOW_TRACK_ONLY);
    ASSERT_TRUE(Wait([&] { return PageAlerts() == 1; }));
    const auto boxes = seam->MessageBoxes();
    ASSERT_GE(boxes.size(), 2u);
    const MessageBoxCall& asked = boxes[boxes.size() - 2];
    EXPECT_EQ(asked.type & 0xF, MB_YESNOCANCEL);
    EXPECT_EQ(asked.text.rfind("显示正在播放的文件的整条轨迹？", 0), 0u) << asked.text;
    EXPECT_NE(asked.text.find("nmea_box.mp4"), std::string::npos) << asked.text;
    EXPECT_EQ(seam->FileDialogs().size(), dialogs);
    ASSERT_TRUE(WaitMap());
    EXPECT_STREQ(dlg->play_path, Fixture("gps/nmea_box.mp4").c_str());
    EXPECT_EQ(State(), PLAY_STATE_PAUSED) << "the playback stays as it was";

    // Drawn in a colour of its own (not the red of the played trace), not
    // editable, and the whole of it in view.
    const std::string whole = PageEval("JSON.stringify(traceView.state().whole)");
    EXPECT_NE(whole.find("\"colour\":\"#1565c0\""), std::string::npos) << whole;
    EXPECT_NE(whole.find("\"editing\":false"), std::string::npos) << whole;
    EXPECT_EQ(PageEval("curve[0].getStrokeColor()"), "red") << "the played trace stays red";
    EXPECT_EQ(PageEval("loaded.length > 10 && loaded.every(function (p) { return "
                       "map.getLeafletMap().getBounds().contains(L.latLng(p.lat, p.lng)); })"),
              "true");
    // Fitted, not left at the zoom it had: the track fills much of the map.
    EXPECT_EQ(
        PageEval("(function () { var b = L.latLngBounds(loaded.map(function (p) { return "
                 "L.latLng(p.lat, p.lng); })); var m = map.getLeafletMap(); var a = "
                 "m.latLngToContainerPoint(b.getSouthWest()), c = "
                 "m.latLngToContainerPoint(b.getNorthEast()); var s = m.getSize(); return "
                 "Math.max(Math.abs(c.x - a.x) / s.x, Math.abs(c.y - a.y) / s.y) > 0.3; })()"),
        "true");
    Screenshot("edges_whole_track");

    // A click on the whole track, two thirds along it: the playback goes to
    // that fix's moment (paused, so the map holds still under the pointer).
    const std::string k = "Math.floor(loaded.length * 2 / 3)";
    // Close in, so that the fixes lie many pixels apart.
    PageEval("map.centerAndZoom(loaded[" + k + "], 18)");
    PumpMessagesFor(200);
    double lng = 0, lat = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(PageEval("(function () { var p = loaded[" + k +
                                   "]; var c = "
                                   "map.getLeafletMap().latLngToContainerPoint(L.latLng(p.lat, "
                                   "p.lng)); return p.lng + ' ' + p.lat + ' ' + c.x + ' ' + c.y; "
                                   "})()")
                              .c_str(),
                          "%lf %lf %lf %lf", &lng, &lat, &x, &y),
              4);
    int64_t want_ms = -1;
    DemuxerContext* ctx = nullptr;
    ASSERT_GE(demuxer_open(&ctx, Fixture("gps/nmea_box.mp4").c_str(), nullptr, nullptr), 0);
    for (int i = 0; i < ctx->gps_point_count; ++i)
        if (std::fabs(ctx->gps_points[i].longitude - lng) < 2e-6 &&
            std::fabs(ctx->gps_points[i].latitude - lat) < 2e-6)
            want_ms = ctx->gps_points[i].time_us / 1000;
    demuxer_close(&ctx);
    ASSERT_GT(want_ms, 60000) << "a fix well after the bar's place";
    const CRect page = ScreenRect(IDC_BROWSER);
    const std::string click = "xdotool mousemove " + std::to_string(page.left + int(x)) + " " +
                              std::to_string(page.top + int(y)) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_TRUE(Wait([&] { return dlg->Slider().GetPos() == want_ms; }, 5000))
        << dlg->Slider().GetPos() << " not " << want_ms;
    EXPECT_EQ(Text(IDC_ELAPSED), FormatElapsed(static_cast<int>(want_ms)));
    EXPECT_EQ(State(), PLAY_STATE_PAUSED);
    EXPECT_EQ(PageEval("JSON.stringify(traceView.state().trackClick)"),
              PageEval("JSON.stringify({lng: loaded[" + k + "].lng, lat: loaded[" + k + "].lat})"));
    // A click beside the track (far from it at this zoom) seeks nothing.
    const std::string beside = "xdotool mousemove " + std::to_string(page.right - 40) + " " +
                               std::to_string(page.top + 120) + " click 1";
    ASSERT_EQ(std::system(beside.c_str()), 0);
    PumpMessagesFor(500);
    EXPECT_EQ(dlg->Slider().GetPos(), want_ms);

    // Cancel: nothing at all; No: the file dialog as before.
    seam->QueueMessageBoxAnswer(IDCANCEL);
    Click(IDC_SHOW_TRACK_ONLY);
    PumpMessagesFor(200);
    EXPECT_EQ(seam->FileDialogs().size(), dialogs);
    EXPECT_EQ(PageAlerts(), 1u);
    seam->QueueMessageBoxAnswer(IDNO);
    Click(IDC_SHOW_TRACK_ONLY); // the file dialog is answered with nothing
    PumpMessagesFor(200);
    EXPECT_EQ(seam->FileDialogs().size(), dialogs + 1);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

TEST_F(EdgesTest, WithNothingPlayingTheMapShowsTheWorldOrTheLastPlace)
{
    const std::string config = wayloom_test::MakeTempDir();
    wayloom_test::ScopedEnv settings("XDG_CONFIG_HOME", config);
    ASSERT_NO_FATAL_FAILURE(Restart());
    // Nothing remembered: the world, not an empty square of one city.
    ASSERT_TRUE(Wait([&] { return std::atoi(PageEval("map.getZoom()").c_str()) <= 3; }, 5000))
        << PageEval("map.getZoom()");
    EXPECT_EQ(PageEval("map.getLeafletMap().getBounds().contains(L.latLngBounds([[-40, -120], "
                       "[60, 140]]))"),
              "true");
    Screenshot("edges_world");

    // A playback reaches a place; the next start shows it.
    OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return std::atoi(PageEval("positions.length").c_str()) >= 3; }, 8000));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    float lng = 0, lat = 0;
    dlg->GetTracePoint(&lng, &lat);
    ASSERT_NE(lng, 0.0f);
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_TRUE(Wait([&] { return PageEval("map.getZoom()") == "14"; }, 5000))
        << PageEval("map.getZoom()");
    EXPECT_NEAR(std::atof(PageEval("map.getCenter().lng").c_str()), lng, 1e-3);
    EXPECT_NEAR(std::atof(PageEval("map.getCenter().lat").c_str()), lat, 1e-3);
    Screenshot("edges_last_place");
    std::system(("rm -rf '" + config + "'").c_str());
}

TEST_F(EdgesTest, TheMenuShowsShortcutsAndGreysWhatASingleClipCannotDo)
{
    struct Shortcut {
        UINT id;
        const char* shown;
    } shortcuts[] = {{ID_OPEN_FILE, "Ctrl+O"}, {ID_SHOW_DRIVES, "L"},      {ID_PLAY, "Space"},
                     {ID_PAUSE, "P"},          {ID_PREV_CLIP, "<"},        {ID_NEXT_CLIP, ">"},
                     {ID_SWITCH_CHANNEL, "C"}, {ID_EXPORT_SPAN, "Ctrl+E"}, {ID_EXIT, "Ctrl+Q"}};
    for (const Shortcut& s : shortcuts)
        EXPECT_EQ(dlg->MenuItemShortcut(s.id), s.shown) << s.id;
    EXPECT_EQ(dlg->MenuItemShortcut(ID_STOP), "");

    const UINT trip_items[] = {ID_PREV_CLIP, ID_NEXT_CLIP, ID_SWITCH_CHANNEL};
    for (UINT id : trip_items)
        EXPECT_FALSE(dlg->IsMenuItemEnabled(id)) << id << " with nothing open";
    OpenThroughMenu(Fixture(kLong));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    for (UINT id : trip_items)
        EXPECT_FALSE(dlg->IsMenuItemEnabled(id)) << id << " for a single clip";
    EXPECT_TRUE(dlg->IsMenuItemEnabled(ID_OPEN_FILE));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}
