// The dialog's map side in the real browser with the real map page: the
// network watch and its pages, the bridge bound once, show-track-only with
// the GPS track loader, the trace of a playing file, and every map action
// dropped or refused while offline. Tiles are not needed: the page draws its
// built-in outline when no tile service answers.
#include "main_window_harness.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "coordinate_text.h"
#include "gps/demuxer.h"
#include "tests/support/scratch_folder.h"

namespace
{
std::vector<std::pair<float, float>> TrackOf(const std::string& file)
{
    std::vector<std::pair<float, float>> out;
    DemuxerContext* ctx = nullptr;
    if (demuxer_open(&ctx, file.c_str(), nullptr, nullptr) < 0)
        return out;
    for (int i = 0; i < ctx->gps_point_count; ++i)
        out.emplace_back(ctx->gps_points[i].longitude, ctx->gps_points[i].latitude);
    demuxer_close(&ctx);
    return out;
}
size_t WithFix(const std::vector<std::pair<float, float>>& t)
{
    size_t n = 0;
    for (const auto& p : t)
        n += p.first != 0.0f && p.second != 0.0f;
    return n;
}
// The page keeps a coordinate text as a number: printed back it has lost the
// trailing zeros of the text it was sent as.
std::string AsPageNumber(float value)
{
    std::string text = FormatCoordinate(value);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
// The points with a fix, as the page's positions list them: "lng,lat;...".
std::string PageTextOf(const std::vector<std::pair<float, float>>& t)
{
    std::string out;
    for (const auto& p : t) {
        if (p.first == 0.0f || p.second == 0.0f)
            continue;
        if (!out.empty())
            out += ";";
        out += AsPageNumber(p.first) + "," + AsPageNumber(p.second);
    }
    return out;
}
const char* kTrackFile = "gps/nmea_box.mp4";
} // namespace

class MapViewTest : public MainWindowTest
{
  protected:
    std::string Url() { return dlg->Browser().GetLocationURL().str(); }
    bool EndsWith(const std::string& s, const std::string& tail)
    {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    bool WaitPage(const char* name)
    {
        return Wait(
                   [&] {
                       return dlg->Page().IsBound() && EndsWith(Url(), name) &&
                              !dlg->Browser().GetBusy();
                   },
                   10000) &&
               Wait([&] { return PageEval("typeof map") != "<failed>"; }, 5000);
    }
    int Positions() { return std::atoi(PageEval("positions.length").c_str()); }
    std::string PositionsText()
    {
        return PageEval("positions.map(function(p) { return p.lng + ',' + p.lat; }).join(';')");
    }
    // Plays file, seeks 20 s on, stops, plays it again, and checks the trace
    // the page drew against the points it was sent.
    void SeekAndRestart(const char* file, int points_per_second);
    size_t AlertsSeen()
    {
        size_t n = 0;
        for (const auto& b : seam->MessageBoxes())
            n += b.origin == BoxOrigin::PageAlert && b.text == "GPS轨迹已经加载完成！";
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
    EXPECT_GT(tiles->requests(), 0); // the map's tiles came from our own server
    // Every point in array order, longitude first, in the text the page gets.
    EXPECT_EQ(PositionsText(), PageTextOf(track));
    // The whole track in view; the stored point cleared after the drawing.
    EXPECT_EQ(PageEval("positions.every(function (p) { return map.getLeafletMap().getBounds()"
                       ".contains(L.latLng(p.lat, p.lng)); })"),
              "true");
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
    const std::vector<std::pair<float, float>> load = {{116.404f, 39.915f},
                                                       {0.0f, 39.9f},
                                                       {116.41f, 0.0f},
                                                       {-70.6506f, -33.4372f},
                                                       {116.404f, 39.915f}};
    dlg->BeginTrackPoints();
    for (const auto& p : load)
        dlg->AddTrackPoint(p.first, p.second);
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
    ASSERT_TRUE(
        Wait([&] { return dlg->network_state.load() == 0 && EndsWith(Url(), "/res/offline.htm"); },
             5000));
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
    EXPECT_EQ(lng, 116.404f); // the point from before: nothing new stored
    PumpMessagesFor(200);
    EXPECT_EQ(seam->MessageBoxes().size(), boxes + 1);

    // Every size change while offline reloads the offline page.
    dlg->SendMessage(WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(dlg->LayoutReference().cx),
                                static_cast<WORD>(dlg->LayoutReference().cy)));
    EXPECT_TRUE(dlg->Browser().GetBusy());
    ASSERT_TRUE(Wait(
        [&] { return !dlg->Browser().GetBusy() && EndsWith(Url(), "/res/offline.htm"); }, 5000));

    // Back online: a fresh, empty map page, reached through the document bound
    // at the first completion.
    SetNetworkUp(true);
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    EXPECT_EQ(Positions(), 0);
    dlg->AddTrackPoint(116.404f, 39.915f);
    EXPECT_EQ(Positions(), 1);
    // Online, a size change leaves the map page alone.
    dlg->SendMessage(WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(dlg->LayoutReference().cx),
                                static_cast<WORD>(dlg->LayoutReference().cy)));
    EXPECT_FALSE(dlg->Browser().GetBusy());
    EXPECT_EQ(Positions(), 1);
}

// The file waits 5 s at its start, facing east: the vehicle on the map
// points east as the telemetry line says, from the first point on, and again
// after a stop and a new start (not along the jump back to the start).
TEST_F(MapViewTest, TheVehicleTurnsToTheFixCourseAtAStandingStart)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            OpenThroughMenu(Fixture("gps/novatek_1b.mp4"));
        else
            Click(IDC_PLAY);
        ASSERT_TRUE(WaitPlaying("00:03:00")) << round;
        ASSERT_TRUE(
            Wait([&] { return PageEval("traceView.state().vehicle !== null") == "true"; }, 8000))
            << round;
        ASSERT_TRUE(
            Wait([&] { return Text(IDC_TELEMETRY).find("km/h") != std::string::npos; }, 8000));
        Click(IDC_PAUSE);
        ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PAUSED; }, 3000));
        PumpMessagesFor(200);
        EXPECT_NE(Text(IDC_TELEMETRY).find("90\u00b0 E"), std::string::npos) << Text(IDC_TELEMETRY);
        EXPECT_NEAR(std::atof(PageEval("traceView.state().vehicle.heading").c_str()), 90, 1)
            << round;
        Screenshot("vehicle_standing_start_" + std::to_string(round));
        if (round == 0) {
            // On a few seconds (moving east), then stopped.
            Click(IDC_PLAY);
            ASSERT_TRUE(Wait([&] { return Text(IDC_ELAPSED) >= "00:00:09/"; }, 15000));
            Click(IDC_STOP);
            ASSERT_TRUE(WaitStopped());
        }
    }
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

// A playback shows its first point at street level; then the user's zoom
// stands while the trace grows.
TEST_F(MapViewTest, APlaybackStartsAtStreetLevelAndThenKeepsTheUsersZoom)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    EXPECT_NE(PageEval("map.getZoom()"), "16"); // the world, or the last place
    OpenThroughMenu(Fixture(kTrackFile));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Positions() >= 1; }, 8000));
    EXPECT_EQ(PageEval("map.getZoom()"), "16");
    Screenshot("street_level_at_start");
    PageEval("map.setZoom(14)"); // the user zooms out
    const int n = Positions();
    ASSERT_TRUE(Wait([&] { return Positions() >= n + 3; }, 8000));
    EXPECT_EQ(PageEval("map.getZoom()"), "14");
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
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
        while (j < track.size() && FormatCoordinate(track[j].first) != lng)
            ++j;
        ASSERT_LT(j, track.size())
            << "page point " << k << " (" << lng << ") not in the file's order";
        ++j;
    }
    // One segment per point (read in one go: the trace grows while it plays).
    EXPECT_EQ(PageEval("curve.length === positions.length"), "true");

    SetNetworkUp(false);
    ASSERT_TRUE(Wait(
        [&] { return EndsWith(Url(), "/res/offline.htm") && !dlg->Browser().GetBusy(); }, 5000));
    SetNetworkUp(true);
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    // A fresh page, and the trace goes on from the next point.
    ASSERT_TRUE(Wait([&] { return Positions() >= 1; }, 8000));
    EXPECT_LT(Positions(), n + 5);
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

// "仅显示轨迹" while the file plays: the alert waits for the user while the
// playback goes on; its points wait for the page instead of calling into it,
// the alert closes when answered, and afterwards the played trace is whole.
TEST_F(MapViewTest, ShowTrackOnlyWhilePlayingKeepsEveryPointAndTheAlertCloses)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    auto track = TrackOf(Fixture(kTrackFile));
    OpenThroughMenu(Fixture(kTrackFile));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Positions() >= 2; }, 8000));

    bool in_alert = false;
    size_t waiting_in_alert = 0;
    int state_in_alert = -1;
    std::string elapsed_open, elapsed_close;
    seam->SetOnMessageBox([&](const MessageBoxCall& box) {
        if (box.origin != BoxOrigin::PageAlert)
            return;
        in_alert = true;
        elapsed_open = Text(IDC_ELAPSED);
        // The user reads the alert while the picture moves on by a few points.
        PumpMessagesUntil([&] { return dlg->PageCalls().Waiting() >= 3; }, 20000);
        Screenshot("alert_while_playing");
        waiting_in_alert = dlg->PageCalls().Waiting();
        state_in_alert = State();
        elapsed_close = Text(IDC_ELAPSED);
    });
    seam->QueueMessageBoxAnswer(IDNO); // not the file that plays: another one
    seam->QueueFileDialogAnswer(Fixture(kTrackFile));
    Click(IDC_SHOW_TRACK_ONLY);
    ASSERT_TRUE(Wait([&] { return AlertsSeen() == 1; }));
    ASSERT_TRUE(in_alert);
    EXPECT_GE(waiting_in_alert, 3u) << "the points played meanwhile waited for the page";
    EXPECT_EQ(state_in_alert, 1) << "playback went on";
    EXPECT_NE(elapsed_open, elapsed_close) << "the window kept answering";
    // They follow once the alert is closed, and the trace goes on.
    ASSERT_TRUE(
        Wait([&] { return dlg->PageCalls().Waiting() == 0 && !dlg->Page().IsCalling(); }, 8000));
    ASSERT_TRUE(Wait([&] {
        return PageEval("curve.length") ==
               PageEval("positions.length - " + std::to_string(WithFix(track) - 1));
    }));
    EXPECT_EQ(State(), PLAY_STATE_PLAYING);

    // The page's played points (all but the loaded block) are one piece of the
    // file's points in order, each joined to the one before; the loaded track
    // is one line through the file's points and nothing else.
    std::string played = PageEval("positions.filter(function (p) { return loaded.indexOf(p) < 0; })"
                                  ".map(function (p) { return p.lng + ',' + p.lat; }).join(';')");
    std::string joined =
        PageEval("curve.filter(function (c) { return c.getPath().length == 2; }).map(function (c) {"
                 " var q = c.getPath(); return q[0].lng + ',' + q[0].lat + '>' + q[1].lng + ',' + "
                 "q[1].lat; }).join(';')");
    EXPECT_EQ(PageEval("curve.filter(function (c) { return c.getPath().length == 1; }).length"),
              "1")
        << "one piece: only the first played point stands alone";
    std::vector<std::string> points;
    for (size_t at = 0; at <= played.size();) {
        size_t end = played.find(';', at);
        if (end == std::string::npos)
            end = played.size();
        points.push_back(played.substr(at, end - at));
        at = end + 1;
    }
    std::string want;
    for (size_t k = 1; k < points.size(); ++k)
        want += (k > 1 ? ";" : "") + points[k - 1] + ">" + points[k];
    EXPECT_EQ(joined, want);
    std::vector<std::string> file_points;
    for (const auto& p : track)
        file_points.push_back(AsPageNumber(p.first) + "," + AsPageNumber(p.second));
    size_t j = 0;
    for (const std::string& p : points) {
        size_t from = j;
        while (j < file_points.size() && file_points[j] != p)
            ++j;
        ASSERT_LT(j, file_points.size()) << p << " not in the file's order";
        EXPECT_LE(j - from, 2u) << "points missing before " << p;
        ++j;
    }
    EXPECT_EQ(
        PageEval("curve.filter(function (c) { return c.getPath().length > 2; }).map(function (c) {"
                 " return c.getPath().map(function (p) { return p.lng + ',' + p.lat; }).join(';'); "
                 "}).join('|')"),
        PageTextOf(track));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
}

// The played trace across a seek and a restart: each is a new piece, and
// every drawn segment joins two points that followed each other in the file.
void MapViewTest::SeekAndRestart(const char* file, int points_per_second)
{
    ASSERT_TRUE(WaitPage("/res/baidumap.htm"));
    auto track = TrackOf(Fixture(file));
    std::vector<std::string> file_points;
    for (const auto& p : track)
        file_points.push_back(AsPageNumber(p.first) + "," + AsPageNumber(p.second));
    // The file's index of a point at or after `from` (the vehicle waits at
    // the start, so a place can stand for several points); -1 when none.
    auto index_of = [&](const std::string& p, int from, int to) {
        for (int k = std::max(from, 0); k < static_cast<int>(file_points.size()) && k <= to; ++k)
            if (file_points[static_cast<size_t>(k)] == p)
                return k;
        return -1;
    };
    OpenThroughMenu(Fixture(file));
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Positions() >= 3; }, 8000));
    // 20 s on: the trace jumps there.
    Click(IDC_FAST_FORWARD);
    Click(IDC_FAST_FORWARD);
    Click(IDC_FAST_FORWARD);
    Click(IDC_FAST_FORWARD);
    int before = Positions();
    ASSERT_TRUE(Wait([&] { return Positions() >= before + 3; }, 8000));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    before = Positions();
    Click(IDC_PLAY); // from the start again
    ASSERT_TRUE(WaitPlaying("00:03:00"));
    ASSERT_TRUE(Wait([&] { return Positions() >= before + 3; }, 8000));
    Click(IDC_STOP);
    ASSERT_TRUE(WaitStopped());
    Screenshot(std::string("trace_after_seek_and_restart_") + std::to_string(points_per_second));

    // Sent: every point the page got, in order. Drawn: each point's line.
    std::string sent =
        PageEval("positions.map(function (p) { return p.lng + ',' + p.lat; }).join(';')");
    std::string drawn = PageEval("curve.map(function (c) { return c.getPath().map(function (p) {"
                                 " return p.lng + ',' + p.lat; }).join('>'); }).join(';')");
    auto split = [](const std::string& text, char sep) {
        std::vector<std::string> out;
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find(sep, at);
            if (end == std::string::npos)
                end = text.size();
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    std::vector<std::string> points = split(sent, ';'), lines = split(drawn, ';');
    ASSERT_EQ(points.size(), lines.size());
    int pieces = 0;
    int at = -1; // file index of the point before
    for (size_t k = 0; k < points.size(); ++k) {
        std::vector<std::string> ends = split(lines[k], '>');
        ASSERT_EQ(ends.back(), points[k]) << "line " << k << " ends at its point";
        if (ends.size() == 1) {
            ++pieces;
            // A piece starts only where the playback jumped: not at one of
            // the next few points of the file.
            int next = index_of(points[k], at + 1, at + 3 * points_per_second);
            EXPECT_TRUE(k == 0 || next < 0) << "piece start " << k << " right after point " << at;
            at = index_of(points[k], 0, INT_MAX);
            ASSERT_GE(at, 0) << points[k] << " is not a point of the file";
            continue;
        }
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0], points[k - 1]) << "line " << k << " starts at the point before";
        // Joined: the next point of the file, or the one after a point without
        // a fix (or a frame dropped).
        int next = index_of(points[k], at + 1, at + 3);
        ASSERT_GE(next, 0) << "line " << k << " joins point " << at << " to " << points[k] << ": "
                           << drawn;
        at = next;
    }
    EXPECT_EQ(pieces, 3) << drawn;
}

TEST_F(MapViewTest, ASeekAndARestartStartNewPiecesOfTheTrace)
{
    // One GPS point a second, and five: a point for every other picture.
    SeekAndRestart(kTrackFile, 1);
    if (HasFatalFailure())
        return;
    Click(IDC_CLEAR_TRACK);
    ASSERT_TRUE(Wait([&] { return Positions() == 0; }, 3000));
    SeekAndRestart("gps/gpmf_gps9.mp4", 5);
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
    ASSERT_TRUE(
        Wait([&] { return dlg->Page().IsBound() && EndsWith(Url(), "/res/offline.htm"); }, 10000));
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
    std::string probe = "<!DOCTYPE html><html><head><meta "
                        "charset=\"utf-8\"><title>planted</title></head><body><script>"
                        "var planted = {fetch: 'waiting', xhr: 'waiting'};"
                        "fetch(" +
                        url +
                        ").then(function (r) { return r.text(); })"
                        ".then(function (t) { planted.fetch = 'read ' + t; }, function () { "
                        "planted.fetch = 'refused'; });"
                        "try { var x = new XMLHttpRequest(); x.open('GET', " +
                        url +
                        ");"
                        " x.onload = function () { planted.xhr = 'read ' + x.responseText; };"
                        " x.onerror = function () { planted.xhr = 'refused'; }; x.send(); }"
                        " catch (e) { planted.xhr = 'refused'; }"
                        "</script></body></html>";
    ASSERT_EQ(mkdir((planted + "/res").c_str(), 0755), 0);
    for (const char* name : {"baidumap.htm", "offline.htm"})
        std::ofstream(planted + "/res/" + name) << probe;
    ASSERT_EQ(chdir(planted.c_str()), 0);
    // Offline and back: the offline page is waited for, so that the map page
    // waited for next is the one loaded anew (not the one shown before the
    // offline page has even begun to load).
    auto reload = [&] {
        SetNetworkUp(false);
        ASSERT_TRUE(Wait(
            [&] { return dlg->network_state.load() == 0 && !dlg->Browser().GetBusy(); }, 5000));
        ASSERT_TRUE(WaitPage("/res/offline.htm"));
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
    // Until both requests have answered: an evaluation that fails (the
    // planted page not yet in place after the reload) is no answer either.
    EXPECT_TRUE(Wait(
        [&] {
            const std::string answers = PageEval("planted.fetch + ' ' + planted.xhr");
            return answers != "<failed>" && answers.find("waiting") == std::string::npos;
        },
        5000))
        << PageEval("planted.fetch + ' ' + planted.xhr");
    EXPECT_EQ(PageEval("planted.fetch"), "refused");
    EXPECT_EQ(PageEval("planted.xhr"), "refused");

    SetProgramMapPageFolders({pages_dir + "/res"});
    ASSERT_EQ(chdir(pages_dir.c_str()), 0);
    wayloom_test::RemoveTree(planted);
}
