// The trace's view on the map page: "跟随" and "全部", the vehicle marker and
// the start and end markers, the note while tiles fail, the credits beside
// the scale bar and the tips inside the map. The page's own state is read
// from the page, and screenshots are checked for the markers and the tiles'
// colours (one per zoom level, from the fixture tools' tile folder).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "page_harness.h"
#include "tests/support/tile_colours.h"

namespace fs = std::filesystem;
using namespace wayloom_test;

namespace
{
const Rgb kVehicle{0x15, 0x65, 0xc0};
const Rgb kStart{0x2e, 0x7d, 0x32};
const Rgb kEnd{0xc6, 0x28, 0x28};
const Rgb kLand{0xf2, 0xef, 0xe9};
const Rgb kSea{0xaa, 0xd3, 0xdf};

// tools/make_mbtiles.py's colour of a level.
Rgb LevelColour(int z)
{
    const wayloom_test::LevelRgb c = wayloom_test::MbtilesLevelColour(z);
    return Rgb{c.r, c.g, c.b};
}

std::string ColourFolder()
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/tiles/colours";
}

class TraceView : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = MakeTempDir();
        fs::create_directories(WAYLOOM_PAGE_SHOT_DIR);
    }
    void TearDown() override
    {
        page_.reset();
        fs::remove_all(dir_);
    }
    void Open(const std::string& tile_url, int width = 900, int height = 640)
    {
        std::string error;
        ASSERT_TRUE(DeployPages(WAYLOOM_RES_DIR, dir_ + "/res", tile_url, &error)) << error;
        page_ = std::make_unique<PageHarness>(width, height);
        ASSERT_TRUE(page_->Load(dir_ + "/res/baidumap.htm")) << page_->error();
        ASSERT_EQ(page_->Text("typeof traceView"), "object");
    }
    void OpenColours() { Open("file://" + ColourFolder() + "/{z}/{x}/{y}.png"); }
    void Point(const char* lng, const char* lat)
    {
        ASSERT_TRUE(page_->Call("showBaiduTrace", {lng, lat})) << page_->error();
    }
    void PixelOf(double lng, double lat, int* x, int* y)
    {
        std::string p = "map.pointToPixel(new BMap.Point(" + std::to_string(lng) + ", " +
                        std::to_string(lat) + "))";
        *x = int(std::lround(page_->Number(p + ".x"))) + 1;
        *y = int(std::lround(page_->Number(p + ".y"))) + 1;
    }
    // Centre of an element of the page, in view pixels.
    void CentreOf(const std::string& selector, int* x, int* y)
    {
        std::string r = "document.querySelector('" + selector + "').getBoundingClientRect()";
        *x = int(page_->Number(r + ".left + " + r + ".width / 2"));
        *y = int(page_->Number(r + ".top + " + r + ".height / 2"));
    }
    Shot TakeShot(const std::string& name)
    {
        Shot shot;
        EXPECT_TRUE(page_->Snapshot(&shot)) << page_->error();
        if (shot.width > 0)
            shot.WritePng(std::string(WAYLOOM_PAGE_SHOT_DIR) + "/traceview-" + name + ".png");
        return shot;
    }
    void WaitForTiles()
    {
        EXPECT_TRUE(page_->WaitUntil(
            "document.querySelectorAll('.leaflet-tile-pane .leaflet-tile-loaded').length > 0 && "
            "document.querySelectorAll('.leaflet-tile-pane "
            ".leaflet-tile:not(.leaflet-tile-loaded)').length == 0",
            8000));
        page_->Pump(200);
    }

    std::string dir_;
    std::unique_ptr<PageHarness> page_;
};
} // namespace

TEST_F(TraceView, TilesShowTheColourOfEachZoomLevel)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    for (int z : {5, 11, 16}) {
        ASSERT_TRUE(
            page_->Call("setCurrentPosAndZoom", {"116.404000", "39.915000", std::to_string(z)}));
        WaitForTiles();
        Shot shot = TakeShot("zoom" + std::to_string(z));
        ASSERT_GT(shot.width, 0);
        EXPECT_GT(shot.Count([&](const Rgb& c) { return Near(c, LevelColour(z), 3); }),
                  shot.width * shot.height / 2)
            << "zoom " << z;
    }
}

TEST_F(TraceView, FollowZoomsToStreetLevelOnceAndThenKeepsTheUsersZoom)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    // Pressed before the trace grows: its next point is shown at zoom 16.
    int x, y;
    CentreOf(".wayloom-follow", &x, &y);
    ASSERT_TRUE(page_->XClick(x, y));
    EXPECT_EQ(page_->Json("traceView.state().followPending"), "true");
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    Point("116.404000", "39.915000");
    EXPECT_EQ(page_->Number("map.getZoom()"), 16);
    EXPECT_EQ(page_->Json("traceView.state().followPending"), "false");
    // Then the user's zoom stands, as the page keeps it between points.
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.404000", "39.915000", "14"}));
    Point("116.405000", "39.915500");
    EXPECT_EQ(page_->Number("map.getZoom()"), 14);
    // Pressed on a trace: its last point at zoom 16 at once.
    CentreOf(".wayloom-follow", &x, &y);
    ASSERT_TRUE(page_->XClick(x, y));
    EXPECT_EQ(page_->Number("map.getZoom()"), 16);
    EXPECT_NEAR(page_->Number("map.getCenter().lng"), 116.405, 1e-5);
    EXPECT_NEAR(page_->Number("map.getCenter().lat"), 39.9155, 1e-5);
    Point("116.406000", "39.916000");
    EXPECT_EQ(page_->Number("map.getZoom()"), 16);
    // The trace is what the page drew, nothing more.
    EXPECT_EQ(page_->Number("positions.length"), 3);
    EXPECT_EQ(page_->Number("curve.length"), 3);
}

TEST_F(TraceView, AllFitsTheWholeDrawnTrace)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    // Nothing drawn: the view stays.
    EXPECT_EQ(page_->Json("traceView.fitAll()"), "false");
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.300000", "39.900000", "17"}));
    for (auto p :
         {std::make_pair("116.300000", "39.900000"), std::make_pair("116.350000", "39.950000"),
          std::make_pair("116.500000", "40.010000")})
        Point(p.first, p.second);
    ASSERT_TRUE(page_->Call("addBaiduPos", {"116.250000", "39.870000"}));
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}));
    int x, y;
    CentreOf(".wayloom-all", &x, &y);
    ASSERT_TRUE(page_->XClick(x, y));
    EXPECT_LT(page_->Number("map.getZoom()"), 17);
    for (auto p : {std::make_pair(116.3, 39.9), std::make_pair(116.5, 40.01),
                   std::make_pair(116.25, 39.87)}) {
        int px, py;
        PixelOf(p.first, p.second, &px, &py);
        EXPECT_GE(px, 0);
        EXPECT_GE(py, 0);
        EXPECT_LE(px, 900);
        EXPECT_LE(py, 640);
    }
    // Not wider than needed: one level closer would leave a point out.
    EXPECT_GE(page_->Number("map.getZoom()"), 10);
}

TEST_F(TraceView, TheVehicleMarkerSitsOnTheLastPointTurnedToItsHeading)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.404000", "39.915000", "15"}));
    EXPECT_EQ(page_->Json("traceView.state().vehicle"), "null");
    Point("116.404000", "39.915000");
    Point("116.406000", "39.915000"); // east
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.heading"), 90, 0.5);
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.lng"), 116.406, 1e-9);
    Point("116.406000", "39.917000"); // north
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.heading"), 0, 0.5);
    Point("116.406000", "39.917000"); // the same point again keeps the heading
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.heading"), 0, 0.5);
    page_->Pump(200);
    Shot shot = TakeShot("vehicle");
    int x, y;
    PixelOf(116.406, 39.917, &x, &y);
    auto blue = [](const Rgb& c) { return Near(c, kVehicle, 30); };
    EXPECT_GT(shot.CountNear(x, y, 17, blue), 40);
    // The arrow points up (north): its tip above the point, none of it there below.
    EXPECT_GT(shot.CountNear(x, y - 12, 2, blue), 3);
    EXPECT_EQ(shot.CountNear(x, y + 15, 1, blue), 0);
    // A drag on the marker moves the map, not the marker nor the trace.
    std::string before = page_->Json("positions.map(function (p) { return [p.lng, p.lat]; })");
    ASSERT_TRUE(page_->XDrag(x, y, x + 60, y + 40));
    page_->Pump(200);
    EXPECT_EQ(page_->Json("positions.map(function (p) { return [p.lng, p.lat]; })"), before);
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.lat"), 39.917, 1e-9);
    EXPECT_EQ(page_->Number("map.getOverlays().length"), page_->Number("curve.length"));

    ASSERT_TRUE(page_->Call("resetBaiduTrace", {}));
    EXPECT_EQ(page_->Json("traceView.state().vehicle"), "null");
    EXPECT_EQ(page_->Number("document.querySelectorAll('.wayloom-vehicle').length"), 0);
}

TEST_F(TraceView, AWholeTrackHasAStartAndAnEndMarker)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    Point("116.390000", "39.910000"); // a vehicle from a playback before
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {}));
    for (auto p :
         {std::make_pair("116.380000", "39.900000"), std::make_pair("116.400000", "39.915000"),
          std::make_pair("116.420000", "39.930000")})
        ASSERT_TRUE(page_->Call("addBaiduPos", {p.first, p.second}));
    ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}));
    EXPECT_EQ(page_->Json("traceView.state().start"), "{\"lng\":116.38,\"lat\":39.9}");
    EXPECT_EQ(page_->Json("traceView.state().end"), "{\"lng\":116.42,\"lat\":39.93}");
    EXPECT_EQ(page_->Json("traceView.state().vehicle"), "null");
    page_->Pump(200);
    Shot shot = TakeShot("ends");
    int x, y;
    PixelOf(116.38, 39.9, &x, &y);
    EXPECT_GT(shot.CountNear(x, y, 10, [](const Rgb& c) { return Near(c, kStart, 30); }), 30);
    PixelOf(116.42, 39.93, &x, &y);
    EXPECT_GT(shot.CountNear(x, y, 10, [](const Rgb& c) { return Near(c, kEnd, 30); }), 30);
    EXPECT_EQ(page_->Number("curve.length"), 1);
    ASSERT_TRUE(page_->Call("resetBaiduTrace", {}));
    EXPECT_EQ(page_->Json("[traceView.state().start, traceView.state().end]"), "[null,null]");
}

// The vehicle's heading where a piece of the trace starts: the fix's course
// when the window gives it, never the jump from the trace before (a stop and
// a new playback, a new file, a drop, a whole track or a cleared trace).
struct HeadingCase {
    const char* name;
    const char* before; // script run first
    const char* course; // the third argument of the first point ("" none)
    double want;        // heading after the first point of the new piece
    double then;        // after a second point, 0.002 degrees north of it
};

class VehicleHeading : public TraceView, public ::testing::WithParamInterface<HeadingCase>
{
};

TEST_P(VehicleHeading, FollowsTheCourseAndNeverAJump)
{
    const HeadingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.404000", "39.915000", "15"}));
    page_->Json(std::string(c.before) + ", 0");
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.404000", "39.915000", c.course}));
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.heading"), c.want, 0.5);
    page_->Pump(200);
    Shot shot = TakeShot(std::string("heading-") + c.name);
    int x, y;
    PixelOf(116.404, 39.915, &x, &y);
    auto blue = [](const Rgb& c) { return Near(c, kVehicle, 30); };
    // The arrow's tip, 12 pixels from the point along the heading, is drawn.
    const double r = c.want * M_PI / 180;
    EXPECT_GT(shot.CountNear(x + int(std::lround(12 * std::sin(r))),
                             y - int(std::lround(12 * std::cos(r))), 2, blue),
              3)
        << "the arrow on screen points " << c.want;
    ASSERT_TRUE(page_->Call("showBaiduTrace", {"116.404000", "39.917000", ""}));
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.heading"), c.then, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Main, VehicleHeading,
    ::testing::Values(
        // A standing start: one point, the fix says east.
        HeadingCase{"StandingStart", "0", "90.0", 90, 0},
        // The trace before ended far to the west; the playback started anew.
        HeadingCase{"NewPlayback",
                    "showBaiduTrace('116.300000', '39.915000', ''), "
                    "showBaiduTrace('116.300000', '39.913000', ''), breakBaiduTrace()",
                    "", 180, 0},
        HeadingCase{"NewPlaybackWithCourse",
                    "showBaiduTrace('116.300000', '39.915000', ''), breakBaiduTrace()", "270.0",
                    270, 0},
        // A whole track drawn, ending to the south-west, then a playback.
        HeadingCase{"AfterAWholeTrack",
                    "addBaiduPos('116.390000', '39.900000'), addBaiduPos('116.391000', "
                    "'39.901000'), showAllBaiduTrace(), breakBaiduTrace()",
                    "", 0, 0},
        // The trace was cleared; the first point of the next has its course.
        HeadingCase{"AfterAClear",
                    "showBaiduTrace('116.300000', '39.900000', ''), resetBaiduTrace()", "45.0", 45,
                    0}),
    [](const ::testing::TestParamInfo<HeadingCase>& i) { return std::string(i.param.name); });

// The same file shown as a whole track twice: two lines of its own points,
// no line from its end back to its start, and the markers on its ends, also
// when points were played before it on the page.
TEST_F(TraceView, AWholeTrackShownAgainIsNoLineBackToItsStart)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.400000", "39.915000", "13"}));
    // Played before, mid-track (as after a page shown anew mid-playback).
    Point("116.410000", "39.900000");
    Point("116.411000", "39.901000");
    const std::vector<std::pair<const char*, const char*>> track = {
        {"116.380000", "39.900000"}, {"116.420000", "39.900000"}, {"116.420000", "39.930000"}};
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(page_->Call("breakBaiduTrace", {}));
        for (const auto& p : track)
            ASSERT_TRUE(page_->Call("addBaiduPos", {p.first, p.second}));
        ASSERT_TRUE(page_->Call("showAllBaiduTrace", {}));
        EXPECT_EQ(page_->Json("traceView.state().start"), "{\"lng\":116.38,\"lat\":39.9}") << round;
        EXPECT_EQ(page_->Json("traceView.state().end"), "{\"lng\":116.42,\"lat\":39.93}") << round;
    }
    EXPECT_EQ(page_->Json("curve.filter(function (c) { return c.getPath().length > 2; })"
                          ".map(function (c) { return c.getPath().length; })"),
              "[3,3]")
        << "one line of the track's three points per showing";
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.400000", "39.915000", "13"}));
    page_->Pump(200);
    Shot shot = TakeShot("whole-twice");
    // Midway between the track's end and its start: no red line there.
    int x0, y0, x1, y1;
    PixelOf(116.38, 39.9, &x0, &y0);
    PixelOf(116.42, 39.93, &x1, &y1);
    auto red = [](const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    EXPECT_EQ(shot.CountNear((x0 + x1) / 2, (y0 + y1) / 2, 3, red), 0);
    // Where the track runs, it is drawn.
    int xm, ym;
    PixelOf(116.40, 39.90, &xm, &ym);
    EXPECT_GT(shot.CountNear(xm, ym, 3, red), 0);
}

// Another tile source on the page shown: the tiles change in place, the
// trace and the view stay.
TEST_F(TraceView, AnotherTileSourceKeepsTheTraceAndTheView)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    ASSERT_TRUE(page_->Call("setCurrentPosAndZoom", {"116.404000", "39.915000", "11"}));
    Point("116.404000", "39.915000");
    Point("116.406000", "39.915000");
    WaitForTiles();
    ASSERT_TRUE(page_->Call("setTileSource", {"", "", "19"}));
    EXPECT_EQ(page_->Number("document.querySelectorAll('.leaflet-tile-pane img').length"), 0);
    EXPECT_EQ(page_->Number("curve.length"), 2);
    EXPECT_EQ(page_->Number("positions.length"), 2);
    ASSERT_TRUE(page_->Call("setTileSource", {"file://" + ColourFolder() + "/{z}/{x}/{y}.png",
                                              "Colour credits", "14"}));
    WaitForTiles();
    EXPECT_GT(
        TakeShot("source-again").Count([&](const Rgb& c) { return Near(c, LevelColour(11), 3); }),
        0);
    EXPECT_NE(page_->Text("document.querySelector('.leaflet-control-attribution').textContent")
                  .find("Colour credits"),
              std::string::npos);
    EXPECT_EQ(page_->Number("curve.length"), 2);
    EXPECT_EQ(page_->Number("map.getZoom()"), 11);
    EXPECT_NEAR(page_->Number("traceView.state().vehicle.lng"), 116.406, 1e-9);
    // The next point goes on from the last one.
    Point("116.408000", "39.915000");
    EXPECT_EQ(page_->Json("curve[curve.length - 1].getPath().length"), "2");
}

TEST_F(TraceView, ANoteSaysWhileTilesCannotBeLoadedOverTheOutline)
{
    ASSERT_NO_FATAL_FAILURE(
        Open("http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/{z}/{x}/{y}.png"));
    ASSERT_TRUE(page_->WaitUntil("traceView.state().note", 8000));
    EXPECT_EQ(page_->Text("document.querySelector('.wayloom-tile-note').textContent"),
              "地图图块无法加载");
    EXPECT_GT(page_->Number("document.querySelector('.wayloom-tile-note').offsetWidth"), 0);
    page_->Pump(300);
    Shot shot = TakeShot("note");
    ASSERT_GT(shot.width, 0);
    EXPECT_GT(shot.Count([](const Rgb& c) { return Near(c, kLand, 3) || Near(c, kSea, 3); }),
              shot.width * shot.height / 3)
        << "the outline shows under the note";
    // The outline alone: no tiles asked for, no note.
    page_->Json("document.querySelector('.bmap-maptype-outline').click(), 0");
    EXPECT_EQ(page_->Json("traceView.state().note"), "false");
    page_->Json("document.querySelector('.bmap-maptype-normal').click(), 0");
    ASSERT_TRUE(page_->WaitUntil("traceView.state().note", 8000));
    // Tiles that load again take the note away.
    page_->Json("map.getLeafletMap().eachLayer(function (l) { if (l.setUrl) l.setUrl('file://" +
                ColourFolder() + "/{z}/{x}/{y}.png'); }), 0");
    ASSERT_TRUE(page_->WaitUntil("!traceView.state().note", 8000));
    EXPECT_EQ(page_->Number("document.querySelector('.wayloom-tile-note').offsetWidth"), 0);
}

TEST_F(TraceView, CreditsKeepClearOfTheScaleAndTipsStayInTheMap)
{
    ASSERT_NO_FATAL_FAILURE(OpenColours());
    for (int width : {900, 360, 260}) {
        ASSERT_TRUE(page_->Resize(width, 500));
        page_->Pump(100);
        double scale_right = page_->Number(
            "document.querySelector('.leaflet-control-scale').getBoundingClientRect().right");
        double credits_left = page_->Number(
            "document.querySelector('.leaflet-control-attribution').getBoundingClientRect().left");
        double credits_right = page_->Number(
            "document.querySelector('.leaflet-control-attribution').getBoundingClientRect().right");
        EXPECT_GE(credits_left, scale_right) << width;
        EXPECT_LE(credits_right, width) << width;
    }
    // The tip of the rightmost button: under it, inside the map.
    ASSERT_TRUE(page_->Resize(500, 400));
    int x, y;
    CentreOf(".bmap-maptype-outline", &x, &y);
    ASSERT_TRUE(page_->XMove(x, y));
    ASSERT_TRUE(page_->WaitUntil("document.querySelector('.wayloom-tip').offsetWidth > 0", 3000));
    EXPECT_EQ(page_->Text("document.querySelector('.wayloom-tip').textContent"),
              "只显示内置的世界轮廓");
    EXPECT_EQ(page_->Text(
                  "String(document.querySelector('.bmap-maptype-outline').getAttribute('title'))"),
              "null")
        << "no tooltip of the browser's own";
    double right =
        page_->Number("document.querySelector('.wayloom-tip').getBoundingClientRect().right");
    double top =
        page_->Number("document.querySelector('.wayloom-tip').getBoundingClientRect().top");
    EXPECT_LE(right, 500);
    EXPECT_GT(top, y);
    ASSERT_TRUE(page_->XMove(250, 300));
    EXPECT_TRUE(page_->WaitUntil("document.querySelector('.wayloom-tip').offsetWidth == 0", 3000));
}
