// The dialog's map side in the real browser with the real map page: the
// network watch and its pages, the bridge bound once, show-track-only with
// the GPS track loader, the trace of a playing file, and every map action
// dropped or refused while offline. Tiles are not needed: the page draws its
// built-in outline when no tile service answers.
#include "main_window_harness.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "coordinate_text.h"
#include "gps/demuxer.h"

namespace {
std::vector<std::pair<float, float>> TrackOf(const std::string& file)
{
    std::vector<std::pair<float, float>> out;
    DemuxerContext* ctx = nullptr;
    if (demuxer_open(&ctx, file.c_str(), nullptr, nullptr) < 0) return out;
    for (int i = 0; i < ctx->gps_point_count; ++i)
        out.emplace_back(ctx->gps_points[i].longitude, ctx->gps_points[i].latitude);
    demuxer_close(&ctx);
    return out;
}
size_t WithFix(const std::vector<std::pair<float, float>>& t)
{
    size_t n = 0;
    for (const auto& p : t) n += p.first != 0.0f && p.second != 0.0f;
    return n;
}
// The page keeps a coordinate text as a number: printed back it has lost the
// trailing zeros of the text it was sent as.
std::string AsPageNumber(float value)
{
    std::string text = FormatCoordinate(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}
// The points with a fix, as the page's positions list them: "lng,lat;...".
std::string PageTextOf(const std::vector<std::pair<float, float>>& t)
{
    std::string out;
    for (const auto& p : t) {
        if (p.first == 0.0f || p.second == 0.0f) continue;
        if (!out.empty()) out += ";";
        out += AsPageNumber(p.first) + "," + AsPageNumber(p.second);
    }
    return out;
}
const char* kTrackFile = "gps/nmea_box.mp4";
}  // namespace

class MapViewTest : public MainWindowTest {
protected:
    std::string Url() { return dlg->Browser().GetLocationURL().str(); }
    bool EndsWith(const std::string& s, const std::string& tail)
    {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    bool WaitPage(const char* name)
    {
        return Wait([&] { return dlg->Page().IsBound() && EndsWith(Url(), name) && !dlg->Browser().GetBusy(); },
                    10000) &&
               Wait([&] { return PageEval("typeof map") != "<failed>"; }, 5000);
    }
    int Positions() { return std::atoi(PageEval("positions.length").c_str()); }
    std::string PositionsText()
    {
        return PageEval("positions.map(function(p) { return p.lng + ',' + p.lat; }).join(';')");
    }
    size_t AlertsSeen()
    {
        size_t n = 0;
        for (const auto& b : seam->MessageBoxes()) n += b.origin == BoxOrigin::PageAlert && b.text == "GPS轨迹已经加载完成！";
        return n;
    }
};

TEST_F(MapViewTest, ShowTrackOnlyDrawsTheWholeTrackAndClearEmptiesIt)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    EXPECT_EQ(dlg->network_state.load(), 1);
    EXPECT_EQ(PageEval("positions.length"), "0");

    auto track = TrackOf(Fixture(kTrackFile));
    ASSERT_GT(WithFix(track), 2u);
    seam->QueueFileDialogAnswer(Fixture(kTrackFile));
    Click(IDC_SHOW_TRACK_ONLY);
    ASSERT_TRUE(Wait([&] { return AlertsSeen() == 1; }));
    PumpMessagesFor(300);
    Screenshot("track_only");
    EXPECT_EQ(Positions(), static_cast<int>(WithFix(track)));
    EXPECT_EQ(PageEval("curve.length"), "1");
    EXPECT_GT(tiles->requests(), 0);  // the map's tiles came from our own server
    // Every point in array order, longitude first, in the text the page gets.
    EXPECT_EQ(PositionsText(), PageTextOf(track));
    // Centred on the last point; the stored point cleared after the drawing.
    EXPECT_EQ(PageEval("map.getCenter().lng.toFixed(4)"), PageEval("positions[positions.length-1].lng.toFixed(4)"));
    float lng = 1, lat = 1;
    dlg->GetTracePoint(&lng, &lat);
    EXPECT_EQ(lng, 0.0f);
    EXPECT_EQ(lat, 0.0f);
    // Nothing plays; a later Play plays that file.
    EXPECT_EQ(State(), PLAY_STATE_STOPPED);
    EXPECT_STREQ(dlg->play_path, Fixture(kTrackFile).c_str());

    // Loading it again without clearing doubles the positions: two lines.
    seam->QueueFileDialogAnswer(Fixture(kTrackFile));
    Click(IDC_SHOW_TRACK_ONLY);
    ASSERT_TRUE(Wait([&] { return AlertsSeen() == 2; }));
    EXPECT_EQ(Positions(), static_cast<int>(2 * WithFix(track)));
    EXPECT_EQ(PositionsText(), PageTextOf(track) + ";" + PageTextOf(track));
    EXPECT_EQ(PageEval("curve.length"), "2");

    Click(IDC_CLEAR_TRACK);
    ASSERT_TRUE(Wait([&] { return Positions() == 0; }, 3000));
    EXPECT_EQ(PageEval("curve.length"), "0");

    // A file without a track says so and sends nothing.
    seam->QueueFileDialogAnswer(Fixture("media/h264_aac_25.mp4"));
    Click(IDC_SHOW_TRACK_ONLY);
    PumpMessagesFor(200);
    EXPECT_EQ(seam->MessageBoxes().back().text, "该文件没有GPS数据！");
    EXPECT_EQ(Positions(), 0);
}

TEST_F(MapViewTest, TracePointsZeroSkippedAndResetBeforeDraw)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    dlg->AddTrackPoint(0.0f, 39.915f);
    dlg->AddTrackPoint(116.404f, 0.0f);
    EXPECT_EQ(Positions(), 0);
    dlg->AddTrackPoint(116.404f, 39.915f);
    EXPECT_EQ(Positions(), 1);
    EXPECT_EQ(PageEval("String(positions[0].lng)"), "116.403999");
    EXPECT_EQ(PageEval("String(positions[0].lat)"), "39.915001");

    // A point reported by the picture display: one more segment, centred there.
    dlg->PostTracePoint(116.41f, 39.92f);
    ASSERT_TRUE(Wait([&] { return Positions() == 2; }, 3000));
    EXPECT_EQ(PageEval("map.getCenter().lng.toFixed(2)"), "116.41");

    // Drawn after a reset with no new point in between: nothing.
    dlg->PostMessage(WM_RESET_TRACE);
    dlg->PostMessage(WM_SHOW_TRACE_POINT);
    PumpMessagesFor(300);
    EXPECT_EQ(Positions(), 0);
    // A zero coordinate is stored but never drawn.
    dlg->PostTracePoint(116.41f, 0.0f);
    PumpMessagesFor(300);
    float lng = 0, lat = 1;
    dlg->GetTracePoint(&lng, &lat);
    EXPECT_EQ(lng, 116.41f);
    EXPECT_EQ(lat, 0.0f);
    EXPECT_EQ(Positions(), 0);
}

TEST_F(MapViewTest, ThePointsOfOneLoadReachThePageTogetherWhenItEnds)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    const std::vector<std::pair<float, float>> load = {
        {116.404f, 39.915f}, {0.0f, 39.9f}, {116.41f, 0.0f}, {-70.6506f, -33.4372f}, {116.404f, 39.915f}};
    dlg->BeginTrackPoints();
    for (const auto& p : load) dlg->AddTrackPoint(p.first, p.second);
    // Held back until the load ends, but the current point is already the
    // last one with a fix.
    EXPECT_EQ(Positions(), 0);
    float lng = 0, lat = 0;
    dlg->GetTracePoint(&lng, &lat);
    EXPECT_EQ(lng, 116.404f);
    EXPECT_EQ(lat, 39.915f);
    dlg->EndTrackPoints();
    EXPECT_EQ(PositionsText(), PageTextOf(load));
    EXPECT_EQ(Positions(), 3);

    // Outside a load each point goes at once again; a load without a point
    // that passes sends nothing.
    dlg->AddTrackPoint(116.5f, 39.9f);
    EXPECT_EQ(Positions(), 4);
    dlg->BeginTrackPoints();
    dlg->AddTrackPoint(0.0f, 0.0f);
    dlg->EndTrackPoints();
    dlg->BeginTrackPoints();
    dlg->EndTrackPoints();
    EXPECT_EQ(Positions(), 4);
}

TEST_F(MapViewTest, OfflineDropsOrRefusesEveryMapActionAndOnlineBringsAFreshMap)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    dlg->AddTrackPoint(116.404f, 39.915f);
    ASSERT_EQ(Positions(), 1);

    SetNetworkUp(false);
    ASSERT_TRUE(Wait([&] { return dlg->network_state.load() == 0 && EndsWith(Url(), "/res/offline.htm"); }, 5000));
    ASSERT_TRUE(Wait([&] { return !dlg->Browser().GetBusy(); }, 5000));
    size_t boxes = seam->MessageBoxes().size();
    Click(IDC_SHOW_TRACK_ONLY);
    ASSERT_EQ(seam->MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(seam->MessageBoxes().back().text, "网络已断开，请连接网络！");
    EXPECT_TRUE(seam->FileDialogs().empty());
    Click(IDC_CLEAR_TRACK);
    dlg->PostTracePoint(116.5f, 39.9f);
    dlg->AddTrackPoint(116.5f, 39.9f);
    dlg->BeginTrackPoints();
    dlg->AddTrackPoint(116.6f, 39.8f);
    dlg->EndTrackPoints();
    float lng = 0, lat = 0;
    dlg->GetTracePoint(&lng, &lat);
    EXPECT_EQ(lng, 116.404f);  // the point from before: nothing new stored
    PumpMessagesFor(200);
    EXPECT_EQ(seam->MessageBoxes().size(), boxes + 1);

    // Every size change while offline reloads the offline page.
    dlg->SendMessage(WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(dlg->LayoutReference().cx), static_cast<WORD>(dlg->LayoutReference().cy)));
    EXPECT_TRUE(dlg->Browser().GetBusy());
    ASSERT_TRUE(Wait([&] { return !dlg->Browser().GetBusy() && EndsWith(Url(), "/res/offline.htm"); }, 5000));

    // Back online: a fresh, empty map page, reached through the document bound
    // at the first completion.
    SetNetworkUp(true);
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    EXPECT_EQ(Positions(), 0);
    dlg->AddTrackPoint(116.404f, 39.915f);
    EXPECT_EQ(Positions(), 1);
    // Online, a size change leaves the map page alone.
    dlg->SendMessage(WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(dlg->LayoutReference().cx), static_cast<WORD>(dlg->LayoutReference().cy)));
    EXPECT_FALSE(dlg->Browser().GetBusy());
    EXPECT_EQ(Positions(), 1);
}

TEST_F(MapViewTest, PlayingAFileDrawsItsTraceInStepAndSurvivesANetworkDrop)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    auto track = TrackOf(Fixture(kTrackFile));
    OpenThroughMenu(Fixture(kTrackFile));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Positions() >= 2; }, 8000));
    PumpMessagesFor(500);
    Screenshot("trace_while_playing");
    // The page's points are the file's points, in order.
    int n = Positions();
    size_t j = 0;
    for (int k = 0; k < n; ++k) {
        std::string lng = PageEval("String(positions[" + std::to_string(k) + "].lng)");
        while (j < track.size() && FormatCoordinate(track[j].first) != lng) ++j;
        ASSERT_LT(j, track.size()) << "page point " << k << " (" << lng << ") not in the file's order";
        ++j;
    }
    // One segment per point (read in one go: the trace grows while it plays).
    EXPECT_EQ(PageEval("curve.length === positions.length"), "true");

    SetNetworkUp(false);
    ASSERT_TRUE(Wait([&] { return EndsWith(Url(), "/res/offline.htm") && !dlg->Browser().GetBusy(); }, 5000));
    SetNetworkUp(true);
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    // A fresh page, and the trace goes on from the next point.
    ASSERT_TRUE(Wait([&] { return Positions() >= 1; }, 8000));
    EXPECT_LT(Positions(), n + 5);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

TEST_F(MapViewTest, BoundToTheOfflinePageFirstStillReachesTheMapPageLater)
{
    dlg->Teardown();
    dlg->DestroyWindow();
    dlg.reset();
    SetNetworkUp(false);
    dlg = std::make_unique<CWayloomDlg>();
    ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
    // Offline from the start: the offline page, and the bridge bound to it.
    ASSERT_TRUE(Wait([&] { return dlg->Page().IsBound() && EndsWith(Url(), "/res/offline.htm"); }, 10000));
    EXPECT_EQ(dlg->network_state.load(), 0);
    SetNetworkUp(true);
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    dlg->AddTrackPoint(116.404f, 39.915f);
    EXPECT_EQ(Positions(), 1);
}

// A folder someone else prepared (an unpacked archive, a copied card) holding
// res/ with pages of its own, where the program is started: the program's own
// map page is shown. Only when the program's own copies are missing is that
// res/ used, and its page, served from its folder alone, reads no local file
// however it asks.
TEST_F(MapViewTest, APlantedResBelowTheCurrentDirectoryIsNotUsedAndItsPageReadsNoFiles)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    std::string planted = wayloom_test::MakeTempDir();
    std::string secret = planted + "/secret.txt";
    std::ofstream(secret) << "not for pages";
    std::string url = "'file://" + secret + "'";
    std::string probe =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>planted</title></head><body><script>"
        "var planted = {fetch: 'waiting', xhr: 'waiting'};"
        "fetch(" + url + ").then(function (r) { return r.text(); })"
        ".then(function (t) { planted.fetch = 'read ' + t; }, function () { planted.fetch = 'refused'; });"
        "try { var x = new XMLHttpRequest(); x.open('GET', " + url + ");"
        " x.onload = function () { planted.xhr = 'read ' + x.responseText; };"
        " x.onerror = function () { planted.xhr = 'refused'; }; x.send(); }"
        " catch (e) { planted.xhr = 'refused'; }"
        "</script></body></html>";
    ASSERT_EQ(mkdir((planted + "/res").c_str(), 0755), 0);
    for (const char* name : {"baidumap.htm", "offline.htm"}) std::ofstream(planted + "/res/" + name) << probe;
    ASSERT_EQ(chdir(planted.c_str()), 0);
    auto reload = [&] {
        SetNetworkUp(false);
        ASSERT_TRUE(Wait([&] { return dlg->network_state.load() == 0 && !dlg->Browser().GetBusy(); }, 5000));
        SetNetworkUp(true);
        ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    };

    ASSERT_NO_FATAL_FAILURE(reload());
    EXPECT_EQ(Url(), "wayloom://res/baidumap.htm");
    EXPECT_EQ(PageEval("typeof planted"), "undefined");
    EXPECT_EQ(PageEval("document.title"), "添加弧线");

    // The program's own copies missing: res/ here is the fallback.
    SetProgramMapPageFolders({planted + "/no-such-folder"});
    ASSERT_NO_FATAL_FAILURE(reload());
    EXPECT_TRUE(Wait([&] { return PageEval("planted.fetch + ' ' + planted.xhr").find("waiting") == std::string::npos; },
                     5000))
        << PageEval("planted.fetch + ' ' + planted.xhr");
    EXPECT_EQ(PageEval("planted.fetch"), "refused");
    EXPECT_EQ(PageEval("planted.xhr"), "refused");

    SetProgramMapPageFolders({pages_dir + "/res"});
    ASSERT_EQ(chdir(pages_dir.c_str()), 0);
    std::system(("rm -rf '" + planted + "'").c_str());
}
