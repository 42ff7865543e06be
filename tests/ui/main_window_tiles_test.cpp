// The map's tile sources in the real dialog with the real page: an MBTiles
// file made by the fixture tools (one colour per zoom level) served through
// wayloom://tiles at several zooms, the map without the network for a local
// source, the sources of maps.ini in the menu "地图来源" and the choice
// remembered, broken MBTiles files (the note on the map and a line on
// standard error), and online tiles shown again from the disk cache once
// their service is gone.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "main_window_harness.h"
#include "map_tiles.h"
#include "platform/profile.h"
#include "tiles/tile_service.h"
#include "tests/support/tile_colours.h"

namespace
{
using wayloom_test::Rgb;

// tools/make_mbtiles.py's colour of a level.
Rgb LevelColour(int z)
{
    const wayloom_test::LevelRgb c = wayloom_test::MbtilesLevelColour(z);
    return Rgb{c.r, c.g, c.b};
}

std::string Tiles(const std::string& name)
{
    return Fixture("tiles/" + name);
}
bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class TileSourceTest : public MainWindowTest
{
  protected:
    // The dialog is made by each test, once its sources are in place.
    void SetUp() override { RemoveSettings(); }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetCommandLineTileSource("");
        RemoveSettings();
    }
    void Start() { MainWindowTest::SetUp(); }
    void Restart()
    {
        MainWindowTest::TearDown();
        MainWindowTest::SetUp();
    }
    static void RemoveSettings()
    {
        std::remove(MapSourcesPath().c_str());
        AfxWriteProfileString("Map", "TileSource", nullptr);
    }
    static void WriteSources(const std::string& text)
    {
        std::string dir = MapSourcesPath().substr(0, MapSourcesPath().rfind('/'));
        std::system(("mkdir -p '" + dir + "'").c_str());
        std::ofstream(MapSourcesPath()) << text;
    }

    std::string Url() { return dlg->Browser().GetLocationURL().str(); }
    // The map page has loaded with its trace view.
    bool WaitMapPage()
    {
        return Wait(
            [&] {
                return EndsWith(Url(), "/res/baidumap.htm") &&
                       PageEval("typeof traceView") == "object";
            },
            15000);
    }
    bool WaitTiles()
    {
        return Wait(
            [&] {
                return PageEval("document.querySelectorAll('.leaflet-tile-pane "
                                ".leaflet-tile-loaded').length > 0 && "
                                "document.querySelectorAll('.leaflet-tile-pane "
                                ".leaflet-tile:not(.leaflet-tile-loaded)')"
                                ".length == 0") == "true";
            },
            10000);
    }
    void ZoomTo(int z)
    {
        VARIANT result;
        VariantInit(&result);
        dlg->Page().CallScriptFunction("setCurrentPosAndZoom", "116.404000", "39.915000",
                                       std::to_string(z), &result);
        VariantClear(&result);
    }
    // The share of the map's pixels within 3 of `want` on each channel.
    double ShareOf(const Rgb& want, const std::string& name)
    {
        PumpMessagesFor(200);
        wayloom_test::Shot shot;
        std::string error;
        auto* view = reinterpret_cast<WebKitWebView*>(dlg->Browser().GetWebViewWidget());
        EXPECT_TRUE(wayloom_test::SnapshotView(view, &shot, &error)) << error;
        if (shot.width == 0)
            return 0;
        shot.WritePng(std::string(WAYLOOM_BINARY_DIR) + "/tests/ui/artefacts/tiles-" + name +
                      ".png");
        int n = shot.Count([&](const Rgb& c) { return wayloom_test::Near(c, want, 3); });
        return double(n) / (double(shot.width) * shot.height);
    }
};
} // namespace

TEST_F(TileSourceTest, AnMbtilesFileShowsItsTilesAtEveryZoom)
{
    std::system(("mkdir -p '" + std::string(WAYLOOM_BINARY_DIR) + "/tests/ui/artefacts'").c_str());
    SetCommandLineTileSource(Tiles("colours.mbtiles"));
    Start();
    ASSERT_TRUE(WaitMapPage());
    EXPECT_EQ(PageEval("BMAP_DEPLOYMENT.tileUrl.indexOf('wayloom://tiles/{z}/{x}/{y}')"), "0");
    for (int z : {11, 16, 6, 13}) {
        ZoomTo(z);
        ASSERT_TRUE(WaitTiles()) << z;
        EXPECT_GT(ShareOf(LevelColour(z), "zoom" + std::to_string(z)), 0.5) << "zoom " << z;
    }
    EXPECT_EQ(PageEval("traceView.state().note"), "false");
    EXPECT_TRUE(MapTileService().Reported().empty());
    // The command line's source heads the menu, chosen; nothing is remembered.
    std::vector<std::string> names = MapTileSourceNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "colours.mbtiles");
    EXPECT_EQ(ChosenMapTileSource(), 0);
    EXPECT_EQ(AfxGetProfileString("Map", "TileSource", "none"), "none");
}

TEST_F(TileSourceTest, ALocalSourceShowsTheMapWithoutTheNetwork)
{
    SetCommandLineTileSource(Tiles("colours"));
    Start();
    SetNetworkUp(false); // down from the first poll on (Start put it up)
    ASSERT_TRUE(WaitMapPage());
    PumpMessagesFor(400); // a few polls of the watcher
    EXPECT_EQ(dlg->network_state.load(), 1);
    EXPECT_TRUE(EndsWith(Url(), "/res/baidumap.htm"));
    ZoomTo(11); // the map starts at the world, where tiles need not fill it
    ASSERT_TRUE(WaitTiles());
    EXPECT_GT(ShareOf(LevelColour(11), "folder-offline"), 0.5);
    // "仅显示轨迹" is not refused: the file dialog opens (and is cancelled).
    Click(IDC_SHOW_TRACK_ONLY);
    PumpMessagesFor(100);
    EXPECT_TRUE(seam->MessageBoxes().empty());
    EXPECT_EQ(seam->FileDialogs().size(), 1u);

    // Back to the page's own online source: the offline page, as before.
    ASSERT_EQ(MapTileSourceNames().size(), 3u); // the folder, the pages' own service, the outline
    Menu(ID_TILE_SOURCE_FIRST + 1);
    ASSERT_TRUE(Wait([&] { return EndsWith(Url(), "/res/offline.htm"); }, 5000));
    EXPECT_EQ(dlg->network_state.load(), 0);
}

// The built-in outline needs no network: chosen while offline it shows the
// map page, which stays through the watcher's polls.
TEST_F(TileSourceTest, TheOutlineShowsTheMapWithoutTheNetwork)
{
    Start();
    ASSERT_EQ(MapTileSourceNames().size(), 2u); // the pages' own service, the outline
    SetNetworkUp(false);
    ASSERT_TRUE(Wait([&] { return EndsWith(Url(), "/res/offline.htm"); }, 5000));
    Menu(ID_TILE_SOURCE_FIRST + 1);
    ASSERT_TRUE(WaitMapPage());
    PumpMessagesFor(400); // a few polls of the watcher
    EXPECT_EQ(dlg->network_state.load(), 1);
    EXPECT_TRUE(EndsWith(Url(), "/res/baidumap.htm"));
    EXPECT_EQ(PageEval("BMAP_DEPLOYMENT.tileUrl"), "");
    EXPECT_GT(ShareOf(Rgb{0xf2, 0xef, 0xe9}, "outline-offline") +
                  ShareOf(Rgb{0xaa, 0xd3, 0xdf}, "outline-offline"),
              0.5)
        << "the outline's land and sea fill the map";
    Screenshot("outline_offline");
    // The service again: offline, the offline page.
    Menu(ID_TILE_SOURCE_FIRST);
    ASSERT_TRUE(Wait([&] { return EndsWith(Url(), "/res/offline.htm"); }, 5000));
    EXPECT_EQ(dlg->network_state.load(), 0);
}

// Another source while a file plays: the red trace drawn so far stays on the
// same page and goes on; only the tiles change.
TEST_F(TileSourceTest, AnotherSourceKeepsTheTraceDrawnSoFar)
{
    Start();
    ASSERT_TRUE(WaitMapPage());
    OpenThroughMenu(Fixture("gps/nmea_box.mp4"));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return std::atoi(PageEval("curve.length").c_str()) >= 3; }, 10000));
    PageEval("document.body.dataset.before = 'switch'");
    const int drawn = std::atoi(PageEval("curve.length").c_str());
    Menu(ID_TILE_SOURCE_FIRST + 1); // the outline
    ASSERT_TRUE(Wait([&] { return PageEval("BMAP_DEPLOYMENT.tileUrl") == ""; }, 5000));
    EXPECT_EQ(PageEval("document.body.dataset.before"), "switch") << "the same page";
    EXPECT_GE(std::atoi(PageEval("curve.length").c_str()), drawn);
    EXPECT_EQ(PageEval("document.querySelectorAll('.leaflet-tile-pane img').length"), "0");
    Menu(ID_TILE_SOURCE_FIRST); // the service again
    ASSERT_TRUE(Wait([&] { return PageEval("BMAP_DEPLOYMENT.tileUrl") != ""; }, 5000));
    ASSERT_TRUE(WaitTiles());
    EXPECT_GT(ShareOf(Rgb{200, 220, 200}, "service-again"), 0.2);
    EXPECT_EQ(PageEval("document.body.dataset.before"), "switch");
    ASSERT_TRUE(Wait([&] { return std::atoi(PageEval("curve.length").c_str()) > drawn + 1; }, 8000))
        << "the trace goes on";
    EXPECT_GE(std::atoi(PageEval("positions.length").c_str()), drawn + 2);
    Screenshot("source_switch_trace_kept");
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

TEST_F(TileSourceTest, TheSettingsFileListsTheSourcesAndTheChoiceIsRemembered)
{
    WriteSources("[Colour file]\nurl=" + Tiles("colours.mbtiles") +
                 "\nattribution=Colour file credits\n\n"
                 "[Colour folder]\nurl=" +
                 Tiles("colours") + "\nattribution=Folder credits\nmax_zoom=14\n");
    Start();
    ASSERT_TRUE(WaitMapPage());
    EXPECT_EQ(dlg->MenuItemTexts(ID_TILE_SOURCE_MENU),
              (std::vector<std::string>{"✓ Colour file", "    Colour folder", "    内置轮廓"}));
    auto credits = [&] {
        return PageEval("document.querySelector('.leaflet-control-attribution').textContent");
    };
    EXPECT_NE(credits().find("Colour file credits"), std::string::npos) << credits();

    Menu(ID_TILE_SOURCE_FIRST + 1);
    ASSERT_TRUE(Wait([&] { return credits().find("Folder credits") != std::string::npos; }, 10000))
        << credits();
    EXPECT_EQ(credits().find("Colour file credits"), std::string::npos)
        << "each source its own credits";
    EXPECT_EQ(PageEval("BMAP_DEPLOYMENT.maxZoom"), "14");
    EXPECT_EQ(AfxGetProfileString("Map", "TileSource", ""), "Colour folder");
    EXPECT_EQ(dlg->MenuItemTexts(ID_TILE_SOURCE_MENU),
              (std::vector<std::string>{"    Colour file", "✓ Colour folder", "    内置轮廓"}));
    ZoomTo(11);
    ASSERT_TRUE(WaitTiles());
    EXPECT_GT(ShareOf(LevelColour(11), "menu-folder"), 0.5);

    // The next start keeps the choice.
    Restart();
    ASSERT_TRUE(WaitMapPage());
    EXPECT_EQ(ChosenMapTileSource(), 1);
    EXPECT_NE(credits().find("Folder credits"), std::string::npos);

    // The outline alone: no tiles asked for.
    Menu(ID_TILE_SOURCE_FIRST + 2);
    ASSERT_TRUE(Wait([&] { return PageEval("BMAP_DEPLOYMENT.tileUrl") == ""; }, 10000));
    ASSERT_TRUE(WaitMapPage());
    EXPECT_EQ(PageEval("document.querySelectorAll('.leaflet-tile-pane img').length"), "0");
    EXPECT_EQ(AfxGetProfileString("Map", "TileSource", ""), "[outline]");
    Restart();
    ASSERT_TRUE(WaitMapPage());
    EXPECT_EQ(ChosenMapTileSource(), 2);
}

TEST_F(TileSourceTest, BrokenMbtilesFilesGiveTheNoteAndALineOnStandardError)
{
    for (const char* name :
         {"not-sqlite.mbtiles", "no-tiles.mbtiles", "truncated.mbtiles", "missing.mbtiles"}) {
        SCOPED_TRACE(name);
        SetCommandLineTileSource(Tiles(name));
        testing::internal::CaptureStderr();
        Start();
        bool loaded = WaitMapPage();
        bool noted =
            loaded && Wait([&] { return PageEval("traceView.state().note") == "true"; }, 10000);
        PumpMessagesFor(100);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(noted);
        EXPECT_NE(err.find("wayloom: map tiles: " + Tiles(name) + ": "), std::string::npos) << err;
        EXPECT_TRUE(dlg->IsRunning());
        MainWindowTest::TearDown();
        dlg.reset();
    }
}

TEST_F(TileSourceTest, OnlineTilesShowFromTheCacheOnceTheirServiceIsGone)
{
    const Rgb fill{90, 60, 200};
    auto* server = new wayloom_test::TileServer(fill);
    ASSERT_TRUE(server->ok());
    WriteSources("[Our server]\nurl=" + server->UrlTemplate() + "\nattribution=Our tiles\n");
    Start();
    ASSERT_TRUE(WaitMapPage());
    ASSERT_TRUE(WaitTiles());
    EXPECT_GT(ShareOf(fill, "online"), 0.5);
    EXPECT_GT(server->requests(), 0);
    // The service is gone: the next run shows the same view from the cache.
    delete server;
    Restart();
    ASSERT_TRUE(WaitMapPage());
    ASSERT_TRUE(WaitTiles());
    EXPECT_GT(ShareOf(fill, "cached"), 0.5);
    EXPECT_EQ(PageEval("traceView.state().note"), "false");
    // Where it has no tiles, the note says so.
    ZoomTo(5);
    EXPECT_TRUE(Wait([&] { return PageEval("traceView.state().note") == "true"; }, 10000));
}
