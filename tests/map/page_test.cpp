// The map page and the offline page in a real WebKitGTK view: the page's own
// state (positions, curve, the map's centre and zoom) read from the page, and
// screenshots checked for the red trace, the controls and the world outline.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <glib.h>

#include "page_harness.h"

namespace fs = std::filesystem;
using namespace wayloom_test;

namespace
{

const Rgb kTileFill{150, 200, 150};   // our served tiles
const Rgb kFolderFill{190, 160, 210}; // our tile folder
const Rgb kLand{0xf2, 0xef, 0xe9};    // the built-in outline
const Rgb kSea{0xaa, 0xd3, 0xdf};
const char kLoaded[] = "GPS轨迹已经加载完成！";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MapPage : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = MakeTempDir();
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(WAYLOOM_PAGE_SHOT_DIR);
    }
    void TearDown() override
    {
        page_.reset();
        tiles_.reset();
        fs::remove_all(dir_);
    }

    // Deploys the pages with the given tile template and loads one of them.
    void Open(const std::string& tile_url, const std::string& file = "baidumap.htm",
              const std::string& folder = "res", int max_zoom = 0)
    {
        std::string error;
        const std::string res = dir_ + "/" + folder;
        ASSERT_TRUE(DeployPages(WAYLOOM_RES_DIR, res, tile_url, &error, max_zoom)) << error;
        page_ = std::make_unique<PageHarness>(900, 640);
        ASSERT_TRUE(page_->Load(res + "/" + file)) << page_->error();
    }
    // The map page with tiles from our own server.
    void OpenServed()
    {
        tiles_ = std::make_unique<TileServer>(kTileFill);
        ASSERT_TRUE(tiles_->ok());
        Open(tiles_->UrlTemplate());
    }
    void WaitForTiles()
    {
        EXPECT_TRUE(page_->WaitUntil(
            "document.querySelectorAll('.leaflet-tile-loaded').length > 0 && "
            "document.querySelectorAll('.leaflet-tile:not(.leaflet-tile-loaded)').length == 0",
            8000));
        page_->Pump(300); // tile fade-in
    }

    // Where a point is drawn in the view: the map's container pixel plus its border.
    void PixelOf(double lng, double lat, int* x, int* y)
    {
        std::string p = "map.pointToPixel(new BMap.Point(" + std::to_string(lng) + ", " +
                        std::to_string(lat) + "))";
        *x = int(std::lround(page_->Number(p + ".x"))) + 1;
        *y = int(std::lround(page_->Number(p + ".y"))) + 1;
    }

    Shot TakeShot(const std::string& name)
    {
        Shot shot;
        EXPECT_TRUE(page_->Snapshot(&shot)) << page_->error();
        if (shot.width > 0)
            shot.WritePng(std::string(WAYLOOM_PAGE_SHOT_DIR) + "/" + name + ".png");
        return shot;
    }

    void ExpectCentre(double lng, double lat)
    {
        EXPECT_NEAR(page_->Number("map.getCenter().lng"), lng, 1e-6);
        EXPECT_NEAR(page_->Number("map.getCenter().lat"), lat, 1e-6);
    }

    std::string dir_;
    std::unique_ptr<TileServer> tiles_;
    std::unique_ptr<PageHarness> page_;
};

TEST_F(MapPage, PagesAreUtf8WithByteOrderMark)
{
    for (const char* name : {"baidumap.htm", "offline.htm"}) {
        std::string text = ReadFile(std::string(WAYLOOM_RES_DIR) + "/" + name);
        ASSERT_GE(text.size(), 3u) << name;
        EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << name;
        EXPECT_NE(text.find("content=\"text/html; charset=utf-8\""), std::string::npos) << name;
        EXPECT_NE(text.find("content=\"initial-scale=1.0, user-scalable=no\""), std::string::npos)
            << name;
    }
    // The deployment setting is the library's first statement, OpenStreetMap by
    // default; the build writes the configured template into its copy.
    std::string lib = ReadFile(std::string(WAYLOOM_SOURCE_DIR) + "/map/res/getscript.htm");
    EXPECT_EQ(lib.rfind("var BMAP_DEPLOYMENT = {", 0), 0u);
    EXPECT_NE(lib.find("tileUrl: \"https://tile.openstreetmap.org/{z}/{x}/{y}.png\""),
              std::string::npos);
    EXPECT_NE(lib.find("OpenStreetMap</a> contributors"), std::string::npos);
    std::string built = ReadFile(std::string(WAYLOOM_RES_DIR) + "/getscript.htm");
    EXPECT_EQ(built.rfind("var BMAP_DEPLOYMENT = {", 0), 0u);
    EXPECT_NE(built.find("tileUrl: \"" WAYLOOM_TILE_URL "\","), std::string::npos);
}

TEST_F(MapPage, LoadsOnBeijingAtZoom11WithTheFourControls)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    EXPECT_EQ(page_->Text("document.title"), "添加弧线");
    ExpectCentre(116.404, 39.915);
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    EXPECT_EQ(page_->Text("map.getCurrentCity()"), "北京");
    EXPECT_EQ(page_->Json("map.toJSON().controls"),
              "[\"MapTypeControl\",\"NavigationControl\",\"OverviewMapControl\",\"ScaleControl\"]");
    for (const char* fn : {"addBaiduPos", "showBaiduTrace", "resetBaiduTrace", "showAllBaiduTrace",
                           "setCurrentPosAndZoom", "breakBaiduTrace", "breakBaiduPos"})
        EXPECT_EQ(page_->Text(std::string("typeof ") + fn), "function") << fn;
    EXPECT_EQ(page_->Json("[positions, curve]"), "[[],[]]");
    // Every control is on screen, and the map fills the window.
    for (const char* sel : {".bmap-maptype", ".leaflet-control-zoom", ".bmap-overview",
                            ".leaflet-control-scale", ".leaflet-control-attribution"})
        EXPECT_GT(page_->Number(std::string("document.querySelector('") + sel + "').offsetWidth"),
                  0)
            << sel;
    EXPECT_EQ(page_->Number("document.getElementById('container').offsetWidth"),
              page_->Number("window.innerWidth"));
    EXPECT_EQ(page_->Number("document.getElementById('container').offsetHeight"),
              page_->Number("window.innerHeight"));
    EXPECT_NE(page_->Text("document.querySelector('.leaflet-control-attribution').textContent")
                  .find("OpenStreetMap contributors"),
              std::string::npos);

    // The overview folds away and back.
    const std::string overview = "document.querySelector('.bmap-overview-map').offsetHeight";
    EXPECT_GT(page_->Number(overview), 50);
    page_->Json("document.querySelector('.bmap-overview-toggle').click(), 0");
    EXPECT_EQ(page_->Number(overview), 0);
    page_->Json("document.querySelector('.bmap-overview-toggle').click(), 0");
    EXPECT_GT(page_->Number(overview), 50);

    WaitForTiles();
    EXPECT_GT(tiles_->requests(), 0);
    Shot shot = TakeShot("loaded");
    ASSERT_GT(shot.width, 0);
    EXPECT_GT(shot.Count([](const Rgb& c) { return Near(c, kTileFill, 4); }),
              shot.width * shot.height / 2)
        << "served tiles cover the map";
    EXPECT_EQ(shot.Count(IsRed), 0) << "no trace yet";
}

TEST_F(MapPage, MapFollowsTheWindowSize)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.420000", "39.920000"}));
    for (auto size : {std::pair<int, int>{600, 420}, {1100, 800}}) {
        ASSERT_TRUE(page_->Resize(size.first, size.second)) << page_->error();
        // Inside the container's 1-pixel border.
        EXPECT_TRUE(page_->WaitUntil(
            "map.getLeafletMap().getSize().x == " + std::to_string(size.first - 2) +
                " && map.getLeafletMap().getSize().y == " + std::to_string(size.second - 2),
            3000))
            << size.first << "x" << size.second << ": "
            << page_->Json("map.getLeafletMap().getSize()");
        EXPECT_NEAR(page_->Number("map.getCenter().lng"), 116.42, 0.001);
        EXPECT_NEAR(page_->Number("map.getCenter().lat"), 39.92, 0.001);
        EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    }
    WaitForTiles();
    Shot shot = TakeShot("resized");
    EXPECT_EQ(shot.width, 1100);
    int x, y;
    PixelOf(116.42, 39.92, &x, &y);
    EXPECT_GT(shot.CountNear(x, y, 3, IsRed), 0) << "a line of one point is a dot there";
    // The scale bar is still in its corner.
    EXPECT_GT(
        page_->Number(
            "document.querySelector('.leaflet-control-scale').getBoundingClientRect().bottom"),
        700);
}

TEST_F(MapPage, WholeTraceIsOneRedLineCentredOnTheLastPoint)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    const double pts[3][2] = {
        {116.330000, 39.880000}, {116.403999, 39.915001}, {116.480000, 39.950000}};
    for (auto& p : pts) {
        char lng[32], lat[32];
        snprintf(lng, sizeof lng, "%f", p[0]);
        snprintf(lat, sizeof lat, "%f", p[1]);
        ASSERT_TRUE(page_->Call("addBaiduPos", {lng, lat})) << page_->error();
    }
    EXPECT_EQ(page_->Json("positions"),
              "[{\"lng\":116.33,\"lat\":39.88},{\"lng\":116.403999,\"lat\":39.915001},"
              "{\"lng\":116.48,\"lat\":39.95}]");
    EXPECT_EQ(page_->Number("curve.length"), 0) << "addBaiduPos draws nothing";
    EXPECT_TRUE(page_->alerts().empty());

    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {})) << page_->error();
    ASSERT_EQ(page_->alerts().size(), 1u);
    EXPECT_EQ(page_->alerts()[0], kLoaded);
    EXPECT_EQ(page_->Json("curve"),
              "[{\"kind\":\"CurveLine\",\"points\":3,\"strokeColor\":\"red\",\"strokeWeight\":3,"
              "\"strokeOpacity\":1,\"editing\":true,\"onMap\":true}]");
    EXPECT_EQ(page_->Json("curve[0].getPath()"), page_->Json("positions"));
    EXPECT_EQ(page_->Number("positions.length"), 3) << "the drawing keeps the points";
    ExpectCentre(116.48, 39.95);
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);

    WaitForTiles();
    Shot shot = TakeShot("whole_trace");
    ASSERT_GT(shot.width, 0);
    for (auto& p : pts) {
        int x, y;
        PixelOf(p[0], p[1], &x, &y);
        EXPECT_GT(shot.CountNear(x, y, 3, IsRed), 0) << "line passes " << p[0] << "," << p[1];
    }
    // About chord length times stroke width, arcs a little longer.
    int x0, y0, x2, y2;
    PixelOf(pts[0][0], pts[0][1], &x0, &y0);
    PixelOf(pts[2][0], pts[2][1], &x2, &y2);
    double chord = std::hypot(x2 - x0, y2 - y0);
    int red = shot.Count(IsRed);
    EXPECT_GT(red, chord * 2);
    EXPECT_LT(red, chord * 6);

    // A track loaded after a drawing is drawn as a line of its own, never
    // joined to the end of the one before (which stays); the points stay.
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.500000", "39.960000"}));
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}));
    EXPECT_EQ(page_->alerts().size(), 2u);
    EXPECT_EQ(page_->Json("curve.map(function (c) { return c.getPath().length; })"), "[3,1]");
    EXPECT_EQ(page_->Number("map.getOverlays().length"), 2);
    EXPECT_EQ(page_->Number("positions.length"), 4);
    ExpectCentre(116.5, 39.96);
}

// A loaded track with gaps (breakBaiduPos) is drawn as one line per piece;
// breaks before the first point or twice in a row make no empty line.
TEST_F(MapPage, WholeTraceHasALinePerPieceOfTheTrack)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("breakBaiduPos", {})) << page_->error();
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.300000", "39.900000"}));
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.310000", "39.900000"}));
    ASSERT_TRUE(page_->Call("breakBaiduPos", {}));
    ASSERT_TRUE(page_->Call("breakBaiduPos", {}));
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.400000", "39.950000"}));
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.410000", "39.950000"}));
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.420000", "39.950000"}));
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {})) << page_->error();
    EXPECT_EQ(page_->Json("curve.map(function (c) { return c.getPath().length; })"), "[2,3]");
    EXPECT_EQ(page_->Json("curve[1].getPath()[0]"), "{\"lng\":116.4,\"lat\":39.95}");
    ExpectCentre(116.42, 39.95);
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {}));
    EXPECT_EQ(page_->Json("loadedBreaks"), "[]");
}

TEST_F(MapPage, PlaybackDrawsOneSegmentPerPoint)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.300000", "39.900000"})) << page_->error();
    ExpectCentre(116.3, 39.9);
    EXPECT_EQ(page_->Json("curve.map(function (c) { return c.getPath(); })"),
              "[[{\"lng\":116.3,\"lat\":39.9}]]")
        << "a line of one point";
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.310000", "39.905000"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.320000", "39.900000"}));
    ExpectCentre(116.32, 39.9);
    EXPECT_EQ(page_->Number("positions.length"), 3);
    EXPECT_EQ(page_->Json("curve.map(function (c) { return c.getPath(); })"),
              "[[{\"lng\":116.3,\"lat\":39.9}],"
              "[{\"lng\":116.3,\"lat\":39.9},{\"lng\":116.31,\"lat\":39.905}],"
              "[{\"lng\":116.31,\"lat\":39.905},{\"lng\":116.32,\"lat\":39.9}]]");
    EXPECT_EQ(page_->Number("curve.filter(function (c) { return c.isEditing(); }).length"), 3);
    EXPECT_TRUE(page_->alerts().empty());
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
}

// The played trace goes only where the vehicle went: after a jump of the
// playback (breakBaiduTrace) the next point starts a piece of its own, a
// loaded track is never joined to a played point (in either direction), and
// dragging a drawn point leaves where the next segment starts.
TEST_F(MapPage, PiecesOfThePlayedTraceAreNotJoined)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    const std::string paths = "curve.map(function (c) { return c.getPath(); })";
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.300000", "39.900000"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.310000", "39.900000"}));
    ASSERT_TRUE(page_->Call("breakBaiduTrace", {})) << page_->error();
    ExpectCentre(116.31, 39.9); // the break draws and moves nothing
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.400000", "39.950000"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.410000", "39.950000"}));
    EXPECT_EQ(page_->Json(paths), "[[{\"lng\":116.3,\"lat\":39.9}],[{\"lng\":116.3,\"lat\":39.9},{"
                                  "\"lng\":116.31,\"lat\":39.9}],"
                                  "[{\"lng\":116.4,\"lat\":39.95}],[{\"lng\":116.4,\"lat\":39.95},{"
                                  "\"lng\":116.41,\"lat\":39.95}]]");
    EXPECT_EQ(page_->Number("positions.length"), 4);
    // Two breaks in a row are one; so is a break before the first point.
    ASSERT_TRUE(page_->Call("breakBaiduTrace", {}));
    ASSERT_TRUE(page_->Call("breakBaiduTrace", {}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.350000", "39.850000"}));
    EXPECT_EQ(page_->Json("curve[4].getPath()"), "[{\"lng\":116.35,\"lat\":39.85}]");

    // On screen: the pieces, and nothing across the jump between them.
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.355000", "39.900000", "11"}));
    WaitForTiles();
    Shot shot = TakeShot("pieces");
    ASSERT_GT(shot.width, 0);
    int x0, y0, x1, y1;
    PixelOf(116.305, 39.90, &x0, &y0);
    EXPECT_GT(shot.CountNear(x0, y0, 2, IsRed), 0) << "the first piece";
    PixelOf(116.405, 39.95, &x1, &y1);
    EXPECT_GT(shot.CountNear(x1, y1, 2, IsRed), 0) << "the second piece";
    PixelOf(116.31, 39.90, &x0, &y0);
    PixelOf(116.40, 39.95, &x1, &y1);
    for (int k = 2; k < 7; ++k)
        EXPECT_EQ(shot.CountNear(x0 + (x1 - x0) * k / 8, y0 + (y1 - y0) * k / 8, 3, IsRed), 0)
            << "between the pieces, step " << k;

    // Dragging the end of the last segment moves that line only: the next
    // segment starts where the vehicle was.
    const std::string mouse =
        "(function (type, el, x, y) { var r = map.getContainer().getBoundingClientRect();"
        " el.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true, button: 0,"
        "  clientX: r.left + x, clientY: r.top + y})); })";
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.360000", "39.850000"}));
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.355000", "39.850000", "13"}));
    page_->Json(
        "(function () { var p = map.pointToPixel(new BMap.Point(116.36, 39.85)), m = " + mouse +
        ";"
        " var line = document.querySelectorAll('.bmap-line')[5], c = map.getContainer();"
        " m('mousedown', line, p.x, p.y); m('mousemove', c, p.x, p.y + 20);"
        " m('mousemove', c, p.x, p.y + 40); m('mouseup', c, p.x, p.y + 40); })()");
    EXPECT_LT(page_->Number("curve[5].getPath()[1].lat"), 39.85 - 0.001)
        << "the drag moved the point";
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.370000", "39.850000"}));
    EXPECT_EQ(page_->Json("curve[6].getPath()"),
              "[{\"lng\":116.36,\"lat\":39.85},{\"lng\":116.37,\"lat\":39.85}]");
    EXPECT_EQ(page_->Json("positions[5]"), "{\"lng\":116.36,\"lat\":39.85}");

    // A loaded whole track: the played trace goes on from its own last point,
    // and after a reset a played point after a loaded track stands alone.
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.500000", "40.000000"}));
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}));
    EXPECT_EQ(page_->Json("curve[curve.length - 1].getPath()"), "[{\"lng\":116.5,\"lat\":40}]")
        << "the whole-track line goes through the loaded points only";
    ExpectCentre(116.5, 40);
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.380000", "39.850000"}));
    EXPECT_EQ(page_->Json("curve[curve.length - 1].getPath()"),
              "[{\"lng\":116.37,\"lat\":39.85},{\"lng\":116.38,\"lat\":39.85}]");
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {}));
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.500000", "40.000000"}));
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.390000", "39.850000"}));
    EXPECT_EQ(page_->Json(paths),
              "[[{\"lng\":116.5,\"lat\":40}],[{\"lng\":116.39,\"lat\":39.85}]]");
}

// A load whose every record was skipped: an empty line, the view stays, and the
// user still learns that loading has ended.
TEST_F(MapPage, WholeTraceOfNoPointsKeepsTheView)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {})) << page_->error();
    EXPECT_EQ(page_->alerts().size(), 1u);
    EXPECT_EQ(page_->Json("curve.map(function (c) { return c.getPath().length; })"), "[0]");
    ExpectCentre(116.404, 39.915);
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {}));
    EXPECT_EQ(page_->Json("[positions, curve]"), "[[],[]]");
}

// A played track is one editable line per segment, drawn as plain strokes:
// the handles of a line show only while the pointer is over it (and only
// while few of its points are in view), and go when it leaves.
TEST_F(MapPage, HandlesShowOnlyOnTheLineUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    page_->Json("(function () { for (var i = 0; i < 250; i++)"
                " showBaiduTrace((116.35 + i * 0.0004).toFixed(6), '39.910000'); })()");
    EXPECT_EQ(page_->Number("curve.length"), 250);
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.400000", "39.910000", "18"}));
    page_->Pump(200);
    const std::string handles = "document.querySelectorAll('.bmap-handle').length";
    EXPECT_EQ(page_->Number(handles), 0) << "a line at rest is its stroke only";
    Shot plain = TakeShot("trace_zoom18");
    ASSERT_GT(plain.width, 0);
    int lx, ly;
    PixelOf(116.40, 39.91, &lx, &ly);
    auto white = [](const Rgb& c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    EXPECT_GT(plain.CountNear(lx, ly, 2, IsRed), 0) << "the trace";
    for (int x = 100; x < plain.width - 250; x += 40)
        EXPECT_EQ(plain.CountNear(x, ly, 8, white), 0) << "no white handle face near " << x;
    // The pointer onto the segment in the middle of the view: its two points.
    const std::string over = "(function (type, k) { var el = curve[k]._line.getElement();"
                             " el.dispatchEvent(new MouseEvent(type, {bubbles: true, "
                             "relatedTarget: map.getContainer()})); })";
    page_->Json(over + "('mouseover', 125), 0");
    EXPECT_TRUE(page_->WaitUntil(handles + " == 2", 3000)) << page_->Json(handles);
    TakeShot("handles_zoom18");
    page_->Json(over + "('mouseout', 125), 0");
    EXPECT_TRUE(page_->WaitUntil(handles + " == 0", 3000)) << page_->Json(handles);
    // A line with more points in view than handles are useful for shows none.
    page_->Json(
        "window.many = new BMap.Polyline((function () { var p = [];"
        " for (var i = 0; i < 300; i++) p.push(new BMap.Point(116.3995 + i * 0.000003, 39.9105));"
        " return p; })()), map.addOverlay(many), many.enableEditing(), 0");
    page_->Json(
        "many._line.getElement().dispatchEvent(new MouseEvent('mouseover', {bubbles: true})), 0");
    page_->Pump(200);
    EXPECT_EQ(page_->Number(handles), 0);
    page_->Json("map.removeOverlay(many), 0");
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {}));
    EXPECT_EQ(page_->Number("document.querySelectorAll('.bmap-handle, .bmap-line').length"), 0);
    page_->Pump(100);
    EXPECT_EQ(page_->Number("document.querySelectorAll('.bmap-handle, .bmap-line').length"), 0);
}

TEST_F(MapPage, ResetClearsTheTraceAndIsHarmlessOnAnEmptyPage)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {})) << page_->error();
    EXPECT_EQ(page_->Json("[positions, curve]"), "[[],[]]");

    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.400000", "39.910000"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.420000", "39.920000"}));
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.430000", "39.930000"}));
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}));
    EXPECT_EQ(page_->Number("curve.length"), 3);
    page_->Json("window.keptLines = curve.slice(0), 0");
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {})) << page_->error();
    EXPECT_EQ(page_->Json("[positions, curve]"), "[[],[]]");
    EXPECT_EQ(page_->Number("map.getOverlays().length"), 0);
    EXPECT_EQ(page_->Json("keptLines.map(function (c) { return [c.isEditing(), !!c.getMap()]; })"),
              "[[false,false],[false,false],[false,false]]");
    EXPECT_EQ(page_->Number("document.querySelectorAll('.bmap-line, .bmap-handle').length"), 0);
    WaitForTiles();
    EXPECT_EQ(TakeShot("after_reset").Count(IsRed), 0);

    // The trace starts afresh.
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.400000", "39.910000"}));
    EXPECT_EQ(page_->Json("curve.map(function (c) { return c.getPath().length; })"), "[1]");
}

// A zoom chosen by hand (the zoom button, then the mouse wheel) survives the
// next points; only the centre moves.
TEST_F(MapPage, HandZoomIsKeptBetweenPoints)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.400000", "39.910000"}));
    page_->Json("document.querySelector('.leaflet-control-zoom-in').click(), 0");
    EXPECT_EQ(page_->Number("map.getZoom()"), 12);
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.405000", "39.912000"}));
    EXPECT_EQ(page_->Number("map.getZoom()"), 12);
    ExpectCentre(116.405, 39.912);

    page_->Json(
        "(function () { var c = map.getContainer(), r = c.getBoundingClientRect();"
        " c.dispatchEvent(new WheelEvent('wheel', {deltaY: -100, deltaMode: 0, bubbles: true,"
        " cancelable: true, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2})); })()");
    ASSERT_TRUE(page_->WaitUntil("map.getZoom() > 12", 3000)) << "wheel zoom is on";
    double zoom = page_->Number("map.getZoom()");
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.410000", "39.914000"}));
    EXPECT_EQ(page_->Number("map.getZoom()"), zoom);
    ExpectCentre(116.41, 39.914);

    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.000000", "40.000000", "8"}));
    EXPECT_EQ(page_->Number("map.getZoom()"), 8);
    ExpectCentre(116.0, 40.0);
}

TEST_F(MapPage, BadArgumentsFailTheCallAndKeepTheTrace)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.400000", "39.910000"}));
    const std::vector<std::vector<std::string>> bad = {
        {"abc", "39.9"}, {"", "39.9"}, {"116.4", "nan"}, {"116.4"}, {}};
    for (const auto& args : bad) {
        EXPECT_FALSE(page_->Call("addBaiduPos", args));
        EXPECT_NE(page_->error().find("BMap.Point"), std::string::npos) << page_->error();
        EXPECT_FALSE(page_->Call("showBaiduTrace", args));
    }
    EXPECT_EQ(page_->Number("positions.length"), 1);
    EXPECT_EQ(page_->Number("curve.length"), 0);
    ExpectCentre(116.404, 39.915);
    EXPECT_FALSE(page_->Call("noSuchFunction", {}));
}

// With no tile service reachable the world outline shows land and sea under
// the trace, and the scale and zoom controls still work.
TEST_F(MapPage, OutlineShowsWithoutTileService)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedLocalPort());
    ASSERT_NO_FATAL_FAILURE(Open(refused + "/{z}/{x}/{y}.png"));
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"121.000000", "37.000000", "5"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.404000", "39.915000"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"126.000000", "37.500000"}));
    EXPECT_TRUE(page_->WaitUntil(
        "document.querySelectorAll('.leaflet-tile').length > 0 && "
        "document.querySelectorAll('.leaflet-tile:not(.leaflet-tile-loaded)').length == 0",
        8000))
        << "failed tiles settle";
    page_->Pump(300);
    Shot shot = TakeShot("no_tiles_zoom5");
    ASSERT_GT(shot.width, 0);
    int x, y;
    PixelOf(110.0, 35.0, &x, &y); // inland China
    EXPECT_TRUE(Near(shot.At(x, y), kLand, 6)) << "land at " << x << "," << y;
    PixelOf(124.0, 34.0, &x, &y); // Yellow Sea
    EXPECT_TRUE(Near(shot.At(x, y), kSea, 6)) << "sea at " << x << "," << y;
    PixelOf(116.404, 39.915, &x, &y);
    EXPECT_GT(shot.CountNear(x, y, 3, IsRed), 0) << "trace over the outline";
    EXPECT_GT(shot.Count([](const Rgb& c) { return Near(c, kLand, 6); }), 10000);
    EXPECT_GT(shot.Count([](const Rgb& c) { return Near(c, kSea, 6); }), 10000);

    std::string scale5 =
        page_->Text("document.querySelector('.leaflet-control-scale-line').textContent");
    EXPECT_FALSE(scale5.empty());
    page_->Json("document.querySelector('.leaflet-control-zoom-in').click(), 0");
    EXPECT_EQ(page_->Number("map.getZoom()"), 6);
    EXPECT_NE(page_->Text("document.querySelector('.leaflet-control-scale-line').textContent"),
              scale5);

    // The whole world, repeated sideways as the map is.
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"0.000000", "20.000000", "3"}));
    page_->Pump(300);
    Shot world = TakeShot("no_tiles_zoom3");
    EXPECT_GT(world.Count([](const Rgb& c) { return Near(c, kLand, 6); }),
              world.width * world.height / 6);
    EXPECT_GT(world.Count([](const Rgb& c) { return Near(c, kSea, 6); }),
              world.width * world.height / 3);

    // At the page's own view the trace shows over land, not over a blank map.
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.404000", "39.915000", "11"}));
    page_->Pump(300);
    Shot near = TakeShot("no_tiles_zoom11");
    EXPECT_GT(near.Count([](const Rgb& c) { return Near(c, kLand, 6); }),
              near.width * near.height / 2);
}

TEST_F(MapPage, FileTileTemplateLoadsLocalTiles)
{
    int tx, ty;
    TileOf(116.404, 39.915, 11, &tx, &ty);
    const std::string folder = dir_ + "/tiles";
    ASSERT_TRUE(WriteTileFolder(folder, 11, tx, ty, 3, kFolderFill));
    // The folder has level 11 only, and says so: deeper levels enlarge it.
    ASSERT_NO_FATAL_FAILURE(
        Open("file://" + folder + "/{z}/{x}/{y}.png", "baidumap.htm", "res", 11));
    auto covered = [](const Shot& shot) {
        return shot.Count([](const Rgb& c) { return Near(c, kFolderFill, 4); }) >
               shot.width * shot.height / 2;
    };
    WaitForTiles();
    Shot shot = TakeShot("file_tiles");
    ASSERT_GT(shot.width, 0);
    EXPECT_TRUE(covered(shot));
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.404000", "39.915000", "13"}));
    WaitForTiles();
    EXPECT_EQ(page_->Number("map.getZoom()"), 13);
    EXPECT_TRUE(covered(TakeShot("file_tiles_enlarged")));
}

// The libraries are found beside the page wherever it lives, as in a user's
// folder with spaces and Chinese in its name.
TEST_F(MapPage, LoadsFromAFolderWithSpacesAndChinese)
{
    tiles_ = std::make_unique<TileServer>(kTileFill);
    ASSERT_NO_FATAL_FAILURE(Open(tiles_->UrlTemplate(), "baidumap.htm", "我的 视频/res #1"));
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.400000", "39.910000"}));
    EXPECT_EQ(page_->Number("curve.length"), 1);
    EXPECT_GT(page_->Number("document.querySelectorAll('.leaflet-control-zoom').length"), 0);
}

TEST_F(MapPage, OutlineOnlyMapTypeHidesTheTiles)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    WaitForTiles();
    page_->Json("document.querySelector('.bmap-maptype-outline').click(), 0");
    EXPECT_EQ(page_->Text("map.getMapType()"), "outline");
    page_->Pump(200);
    Shot outline = TakeShot("outline_type");
    EXPECT_EQ(outline.Count([](const Rgb& c) { return Near(c, kTileFill, 4); }), 0);
    EXPECT_GT(outline.Count([](const Rgb& c) { return Near(c, kLand, 6); }),
              outline.width * outline.height / 2);
    page_->Json("document.querySelector('.bmap-maptype-normal').click(), 0");
    EXPECT_EQ(page_->Text("map.getMapType()"), "normal");
    WaitForTiles();
}

// The trace's line goes straight from point to point, at any zoom: it passes
// only where the points are, never through places the vehicle did not drive.
TEST_F(MapPage, CurveLineIsStraightBetweenItsPoints)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    // Largest distance, in pixels, of the drawn path from the segments between
    // the line's own points.
    const std::string off_path =
        "(function (line) { var pts = line.getPath().map(function (p) { return "
        "map.pointToPixel(p); }),"
        " worst = 0;"
        " line.getDrawnPath().forEach(function (d) { var q = map.pointToPixel(d), best = Infinity;"
        "  for (var i = 1; i < pts.length; i++) best = Math.min(best, "
        "L.LineUtil.pointToSegmentDistance("
        "   L.point(q.x, q.y), L.point(pts[i - 1].x, pts[i - 1].y), L.point(pts[i].x, pts[i].y)));"
        "  worst = Math.max(worst, pts.length > 1 ? best : 0); });"
        " return worst; })";
    page_->Json(
        "window.far = new BMapLib.CurveLine([new BMap.Point(116.30, 39.90),"
        " new BMap.Point(116.50, 39.90), new BMap.Point(116.50, 39.80)], {strokeColor: 'red',"
        " strokeWeight: 3, strokeOpacity: 1}), map.addOverlay(far), 0");
    EXPECT_EQ(page_->Json("far.getDrawnPath()"), page_->Json("far.getPath()"))
        << "drawn through exactly its points";
    EXPECT_EQ(
        page_->Json(
            "[far.getStrokeColor(), far.getStrokeWeight(), far.getStrokeOpacity(), far.kind]"),
        "[\"red\",3,1,\"CurveLine\"]");
    for (const char* zoom : {"9", "11", "15"}) {
        ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.40", "39.88", zoom}));
        EXPECT_LT(page_->Number(off_path + "(far)"), 0.01) << "zoom " << zoom;
    }
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.40", "39.88", "11"}));
    WaitForTiles();
    // On screen: red along the chords, nothing beside them where an arc would bow.
    Shot shot = TakeShot("straight_line");
    ASSERT_GT(shot.width, 0);
    int ax, ay, bx, by;
    PixelOf(116.30, 39.90, &ax, &ay);
    PixelOf(116.50, 39.90, &bx, &by);
    for (int k = 1; k < 8; ++k) {
        int x = ax + (bx - ax) * k / 8;
        EXPECT_GT(shot.CountNear(x, ay, 2, IsRed), 0) << "on the chord at " << x;
        EXPECT_EQ(shot.CountNear(x, ay - 12, 4, IsRed), 0) << "above the chord at " << x;
        EXPECT_EQ(shot.CountNear(x, ay + 12, 4, IsRed), 0) << "below the chord at " << x;
    }
}

// Editing: the handle of a point can be dragged, and pressing the line between
// points adds a point there.
TEST_F(MapPage, EditableLineCanBeDragged)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.350000", "39.900000"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.450000", "39.900000"}));
    EXPECT_EQ(page_->Number("document.querySelectorAll('.bmap-handle').length"), 0);
    // The pointer onto the second line: its two handles.
    page_->Json("curve[1]._line.getElement().dispatchEvent(new MouseEvent('mouseover', {bubbles: "
                "true})), 0");
    ASSERT_TRUE(page_->WaitUntil("document.querySelectorAll('.bmap-handle').length == 2", 3000))
        << "the two handles of the line under the pointer";
    const std::string mouse =
        "(function (type, el, x, y) { var r = map.getContainer().getBoundingClientRect();"
        " el.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true, button: 0,"
        "  clientX: r.left + x, clientY: r.top + y})); })";
    // Drag the second line's far end 40 px down.
    page_->Json("(function () { var p = map.pointToPixel(new BMap.Point(116.45, 39.90));"
                " var h = [].slice.call(document.querySelectorAll('.bmap-handle')).pop();"
                " var m = " +
                mouse +
                ", c = map.getContainer();"
                " m('mousedown', h, p.x, p.y); m('mousemove', c, p.x + 5, p.y + 20);"
                " m('mousemove', c, p.x, p.y + 40); m('mouseup', c, p.x, p.y + 40); })()");
    double moved_lat = page_->Number("curve[1].getPath()[1].lat");
    EXPECT_LT(moved_lat, 39.9 - 0.01);
    EXPECT_NEAR(page_->Number("curve[1].getPath()[1].lng"), 116.45, 0.002);
    EXPECT_EQ(page_->Number("curve[1].getPath().length"), 2);
    EXPECT_EQ(page_->Json("map.getCenter().lat"), "39.9") << "the map did not pan";
    EXPECT_EQ(page_->Number("positions[1].lat"), 39.9) << "the page's points stay";

    // Press the middle of the second line: a new point appears there.
    page_->Json("(function () { var d = curve[1].getPath();"
                " var a = map.pointToPixel(d[0]), b = map.pointToPixel(d[1]);"
                " var p = {x: (a.x + b.x) / 2, y: (a.y + b.y) / 2}, m = " +
                mouse +
                ", c = map.getContainer();"
                " var line = document.querySelectorAll('.bmap-line')[1];"
                " m('mousedown', line, p.x, p.y); m('mousemove', c, p.x + 30, p.y - 30);"
                " m('mouseup', c, p.x + 30, p.y - 30); })()");
    EXPECT_EQ(page_->Number("curve[1].getPath().length"), 3);
    TakeShot("edited");

    // Not editable any more: pressing the line changes nothing.
    page_->Json("curve[1].disableEditing(), 0");
    EXPECT_TRUE(page_->WaitUntil("document.querySelectorAll('.bmap-handle').length == 0", 3000));
    std::string before = page_->Json("curve[1].getPath()");
    page_->Json("(function () { var d = curve[1].getDrawnPath(), q = d[1];"
                " var p = map.pointToPixel(q), m = " +
                mouse +
                ", c = map.getContainer();"
                " var line = document.querySelectorAll('.bmap-line')[1];"
                " m('mousedown', line, p.x, p.y); m('mousemove', c, p.x + 30, p.y - 30);"
                " m('mouseup', c, p.x + 30, p.y - 30); })()");
    EXPECT_EQ(page_->Json("curve[1].getPath()"), before);
}

// The page holds the trace: a credit link, a dropped file or the browser's
// context menu must not navigate it away.
TEST_F(MapPage, NothingOnTheMapNavigatesThePageAway)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.400000", "39.910000"}));
    page_->Json(
        "window.opened = [], window.open = function (u) { opened.push(u); return null; }, 0");
    page_->Json(
        "document.querySelector('.leaflet-control-attribution a[href*=openstreetmap]').click(), 0");
    page_->Pump(300);
    EXPECT_EQ(page_->Json("opened"), "[\"https://www.openstreetmap.org/copyright\"]");
    EXPECT_EQ(page_->Number("positions.length"), 1) << "still the same page";
    const std::string prevented =
        "(function (type) { var e = new Event(type, {bubbles: true, cancelable: true});"
        " map.getContainer().dispatchEvent(e); return e.defaultPrevented; })";
    for (const char* type : {"dragover", "drop", "contextmenu"})
        EXPECT_EQ(page_->Json(prevented + "('" + type + "')"), "true") << type;
    // The map's own buttons still work.
    page_->Json("document.querySelector('.leaflet-control-zoom-out').click(), 0");
    EXPECT_EQ(page_->Number("map.getZoom()"), 10);
    EXPECT_EQ(page_->Json("opened.length"), "1");
}

// The same by real pointer input through the X server: the wheel zooms, a
// handle drags the line's point, and the map still pans when pressed elsewhere.
TEST_F(MapPage, RealPointerZoomsAndEditsTheLine)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.350000", "39.900000"}));
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.450000", "39.900000"}));
    int x, y;
    PixelOf(116.45, 39.90, &x, &y);
    ASSERT_TRUE(page_->XScroll(x + 100, y + 100, true, 1)) << page_->error();
    ASSERT_TRUE(page_->WaitUntil("map.getZoom() > 11", 3000)) << "wheel zoom is on";
    double zoom = page_->Number("map.getZoom()");
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.460000", "39.905000"}));
    EXPECT_EQ(page_->Number("map.getZoom()"), zoom);
    ExpectCentre(116.46, 39.905);

    PixelOf(116.46, 39.905, &x, &y);
    ASSERT_TRUE(page_->XDrag(x, y, x, y + 60)) << page_->error();
    EXPECT_EQ(page_->Number("curve[2].getPath().length"), 2);
    EXPECT_LT(page_->Number("curve[2].getPath()[1].lat"), 39.905 - 0.001)
        << "the point moved south";
    EXPECT_EQ(page_->Number("positions[2].lat"), 39.905);
    ExpectCentre(116.46, 39.905); // the drag moved the line, not the map

    ASSERT_TRUE(page_->XDrag(200, 200, 300, 250));
    EXPECT_LT(page_->Number("map.getCenter().lng"), 116.46 - 0.001) << "the map pans";
    TakeShot("real_pointer");
}

// A long drive (36 000 fixes, ten hours at one a second) as one line: the
// page stays usable and the line is drawn.
TEST_F(MapPage, LongTrackDrawsAsOneLine)
{
    ASSERT_NO_FATAL_FAILURE(OpenServed());
    const int64_t start = g_get_monotonic_time();
    page_->Json("(function () { for (var i = 0; i < 36000; i++) {"
                " var t = i / 36000 * 2 * Math.PI;"
                " addBaiduPos((116.40 + 0.3 * Math.cos(t)).toFixed(6), (39.90 + 0.2 * "
                "Math.sin(t)).toFixed(6)); }"
                " return positions.length; })()");
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}, 20000)) << page_->error();
    const double seconds = (g_get_monotonic_time() - start) / 1e6;
    RecordProperty("long_track_seconds", std::to_string(seconds));
    EXPECT_EQ(page_->alerts().size(), 1u);
    EXPECT_EQ(page_->Number("curve[0].getPath().length"), 36000);
    page_->Pump(200);
    EXPECT_EQ(page_->Number("document.querySelectorAll('.bmap-handle').length"), 0)
        << "no handles for thousands of points in view";
    for (const char* step : {"in", "in", "out", "out", "out"}) {
        double before = page_->Number("map.getZoom()");
        page_->Json(std::string("document.querySelector('.leaflet-control-zoom-") + step +
                    "').click(), 0");
        EXPECT_EQ(page_->Number("map.getZoom()"), before + (step[0] == 'i' ? 1 : -1));
    }
    EXPECT_GT(TakeShot("long_track").Count(IsRed), 1000);
}

TEST_F(MapPage, OfflinePageShowsTheNotice)
{
    ASSERT_NO_FATAL_FAILURE(Open("", "offline.htm"));
    EXPECT_EQ(page_->Text("document.title"), "无网络连接");
    EXPECT_EQ(page_->Text("document.getElementById('container').textContent"),
              "网络已断开，请检查网络连接！");
    EXPECT_EQ(page_->Number("document.scripts.length"), 0);
    EXPECT_EQ(page_->Text("getComputedStyle(document.body).backgroundColor"), "rgb(243, 248, 255)");
    EXPECT_EQ(page_->Text("getComputedStyle(document.getElementById('container')).color"),
              "rgb(255, 0, 0)");
    EXPECT_EQ(page_->Text("getComputedStyle(document.getElementById('container')).position"),
              "fixed");
    Shot shot = TakeShot("offline");
    ASSERT_GT(shot.width, 0);
    EXPECT_TRUE(Near(shot.At(10, 10), Rgb{243, 248, 255}, 1));
    // The red text sits just below the window's middle.
    int top = int(shot.height * 0.45);
    EXPECT_GT(shot.Count(IsRed), 50);
    int red_above = 0;
    for (int y = 0; y < top - 2; ++y)
        for (int x = 0; x < shot.width; ++x)
            red_above += IsRed(shot.At(x, y));
    EXPECT_EQ(red_above, 0);
}

} // namespace
