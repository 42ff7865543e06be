// The main window's arithmetic and look-ups, without a display: time texts,
// the layout's integer arithmetic, coordinate texts, where the map pages are
// found, and the GPS track loader's outcomes (message boxes answered by the
// framework's seam).
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "coordinate_text.h"
#include "gps/demuxer.h"
#include "gps/gps_track.h"
#include "layout.h"
#include "map/gps_track_loader.h"
#include "map_pages.h"
#include "platform/test_seam.h"
#include "time_text.h"
#include "window_title.h"
#include "tests/support/scratch_folder.h"

namespace
{
std::string Fixture(const char* name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/" + name;
}
} // namespace

TEST(TimeText, ElapsedAndTotalTexts)
{
    struct Case {
        int64_t ms;
        const char* elapsed;
    } elapsed[] = {
        {0, "00:00:00/"},     {999, "00:00:00/"},        {3723000, "01:02:03/"},
        {59999, "00:00:59/"}, {360000000, "100:00:00/"}, {-1500, "00:00:-1/"},
    };
    for (const auto& c : elapsed)
        EXPECT_EQ(FormatElapsed(c.ms), c.elapsed) << c.ms;
    struct Total {
        int64_t us;
        const char* text;
    } totals[] = {
        {1263000000, "00:21:03"},
        {2147483647, "00:35:47"},
        // Longer than a signed 32-bit microsecond count holds: merged trips.
        {2400000000LL, "00:40:00"},
        {36000LL * 1000000, "10:00:00"},
    };
    for (const auto& c : totals)
        EXPECT_EQ(FormatTotal(c.us), c.text) << c.us;
}

TEST(Layout, PercentagesOfTheSizeChangeTruncateTowardZero)
{
    tagCONTROL button;
    button.initial_rect = CRect(66, 408, 116, 432);
    button.x_percent = 27;
    button.y_percent = 99;
    button.width_percent = 2;
    button.height_percent = 1;
    struct Case {
        int dx, dy;
        CRect expected;
    } cases[] = {
        {0, 0, CRect(66, 408, 116, 432)},    // back at the reference: exactly the template
        {7, 0, CRect(67, 408, 117, 432)},    // 27 * 7 = 189 -> 1 pixel
        {3, 0, CRect(66, 408, 116, 432)},    // 81 -> 0
        {100, 50, CRect(93, 457, 145, 481)}, // 27, 49 (99*50/100), width +2, height 0 (50/100)
        {-7, -3, CRect(65, 406, 115, 430)},  // -189/100 -> -1; -297/100 -> -2; sizes -0, -0
        {1000, 400, CRect(336, 804, 406, 832)},
    };
    for (const auto& c : cases) {
        CRect r = LayoutRect(button, c.dx, c.dy);
        EXPECT_EQ(r, c.expected) << "dx " << c.dx << " dy " << c.dy << " got " << r.left << ","
                                 << r.top << "," << r.right << "," << r.bottom;
    }
    // The video area takes 60 % of the width change and 96 % of the height change.
    tagCONTROL video;
    video.initial_rect = CRect(0, 0, 411, 394);
    video.width_percent = 60;
    video.height_percent = 96;
    EXPECT_EQ(LayoutRect(video, 1189, 726), CRect(0, 0, 411 + 713, 394 + 696));
}

TEST(MapText, CoordinatesAsThePageGetsThem)
{
    EXPECT_EQ(FormatCoordinate(116.404f), "116.403999");
    EXPECT_EQ(FormatCoordinate(39.915f), "39.915001");
    EXPECT_EQ(FormatCoordinate(-70.6506f), "-70.650597");
    EXPECT_EQ(FormatCoordinate(0.0f), "0.000000");
}

namespace
{
struct TempTree {
    wayloom_test::ScratchFolder folder{"pages"};
    const std::string& root = folder.path();
    void Put(const std::string& rel)
    {
        std::string path = root + "/" + rel;
        std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
        std::ofstream(path) << "<html></html>";
    }
};
struct CwdGuard {
    char saved[PATH_MAX];
    CwdGuard() { EXPECT_TRUE(getcwd(saved, sizeof saved)); }
    ~CwdGuard() { EXPECT_EQ(chdir(saved), 0); }
};
} // namespace

TEST(MapPages, TheProgramsOwnCopiesFirstAndResBelowTheCurrentDirectoryLast)
{
    TempTree tree;
    CwdGuard cwd;
    tree.Put("own/res/baidumap.htm");
    tree.Put("installed/res/offline.htm");
    tree.Put("with/res/baidumap.htm"); // planted where the program is started
    tree.Put("with/res/offline.htm");
    tree.Put("with/res/only-here.htm");
    ASSERT_EQ(chdir((tree.root + "/with").c_str()), 0);
    SetProgramMapPageFolders({tree.root + "/own/res", tree.root + "/installed/res"});
    struct {
        const char* name;
        const char* found; // below tree.root
    } cases[] = {
        {"baidumap.htm", "/own/res/baidumap.htm"},     // the first own folder wins over res/ here
        {"offline.htm", "/installed/res/offline.htm"}, // a later own folder too
        {"only-here.htm", "/with/res/only-here.htm"},  // res/ here when no own folder has it
        {"no-such-page.htm", "/with/res/no-such-page.htm"}, // missing: the browser's error page
        {"a\\b.htm", "/with/res/a\\b.htm"},                 // a backslash is an ordinary character
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindMapPage(c.name), tree.root + c.found) << c.name;
    SetProgramMapPageFolders({});
    EXPECT_FALSE(InstalledMapPageFolder().empty());
}

// ---- the GPS track loader with a recording window --------------------------------------
namespace
{
struct RecordingTrackWindow : TrackWindow {
    std::vector<std::pair<float, float>> points;
    std::atomic<int> whole_requests{0}; // the loader's worker thread asks
    char path[500] = "/some/file.mp4";
    void AddTrackPoint(float lng, float lat) override { points.emplace_back(lng, lat); }
    void RequestWholeTrace() override { ++whole_requests; }
    char* TrackPlayPath() override { return path; }
};

int CountPoints(const std::string& file, std::vector<std::pair<float, float>>* out)
{
    DemuxerContext* ctx = nullptr;
    if (demuxer_open(&ctx, file.c_str(), nullptr, nullptr) < 0)
        return -1;
    int n = ctx->gps_point_count;
    for (int i = 0; i < n; ++i)
        out->emplace_back(ctx->gps_points[i].longitude, ctx->gps_points[i].latitude);
    demuxer_close(&ctx);
    return n;
}
} // namespace

TEST(GpsTrackLoader, OutcomesAndMessages)
{
    struct Case {
        std::string file;
        int result;
        const char* box; // null: none
        bool path_kept;
    } cases[] = {
        {Fixture("media/no-such-file.mp4"), -1, "打开媒体文件失败！", false},
        {"/dev/zero", -1, "打开媒体文件失败！", false},
        {Fixture("media/not_media.txt"), -1, "不是标准的视频文件！", false},
        {Fixture("media/h264_aac_25.mp4"), 0, "该文件没有GPS数据！", true},
        {Fixture("media/empty.mp4"), -1, "打开媒体文件失败！", false},
    };
    for (const auto& c : cases) {
        DialogSeam seam;
        RecordingTrackWindow w;
        EXPECT_EQ(LoadGpsTrack(&w, c.file), c.result) << c.file;
        auto boxes = seam.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.file;
        EXPECT_EQ(boxes[0].text, c.box) << c.file;
        EXPECT_EQ(std::string(w.path).empty(), !c.path_kept) << c.file;
        EXPECT_TRUE(w.points.empty());
        SetTrackWindow(nullptr);
        EXPECT_EQ(w.whole_requests.load(), 0);
    }
}

// A recording cut short has no index, so the demuxer cannot open it; its
// track is still drawn from the GPS blocks in its media data, with no box,
// and the path stays for Play (which then gives the engine's box).
TEST(GpsTrackLoader, AClipCutShortStillShowsItsTrack)
{
    const std::string file = Fixture("gps/novatek_truncated.mp4");
    GpsPoint* points = nullptr;
    int32_t count = 0;
    gps_track_read(file.c_str(), nullptr, &points, &count);
    std::vector<std::pair<float, float>> expected;
    for (int32_t i = 0; i < count; ++i)
        expected.emplace_back(points[i].longitude, points[i].latitude);
    std::free(points);
    ASSERT_GT(count, 40);
    DialogSeam seam;
    RecordingTrackWindow w;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGpsTrack(&w, file), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(seam.MessageBoxes().empty());
    EXPECT_EQ(w.points, expected);
    EXPECT_STREQ(w.path, "/some/file.mp4");
    EXPECT_NE(err.find(file + ": Invalid data found when processing input; showing the GPS track"),
              std::string::npos)
        << err;
    for (int i = 0; i < 2000 && w.whole_requests == 0; ++i)
        usleep(1000);
    SetTrackWindow(nullptr);
    EXPECT_EQ(w.whole_requests, 1);
}

TEST(GpsTrackLoader, EveryRecordOfferedInOrderThenOneWholeTraceRequest)
{
    for (const char* name : {"gps/nmea_box.mp4", "gps/novatek_1j.mp4", "gps/gpmf_gps5.mp4"}) {
        std::vector<std::pair<float, float>> expected;
        ASSERT_GT(CountPoints(Fixture(name), &expected), 0) << name;
        DialogSeam seam;
        RecordingTrackWindow w;
        EXPECT_EQ(LoadGpsTrack(&w, Fixture(name)), 0);
        EXPECT_TRUE(seam.MessageBoxes().empty());
        EXPECT_EQ(w.points, expected) << name;
        EXPECT_STREQ(w.path, "/some/file.mp4");
        // The worker posts once; wait for it (bounded), then withdraw.
        for (int i = 0; i < 2000 && w.whole_requests == 0; ++i)
            usleep(1000);
        SetTrackWindow(nullptr);
        EXPECT_EQ(w.whole_requests.load(), 1) << name;
    }
}

TEST(WindowTitle, NamesTheLoadedFileBeforeTheProgram)
{
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {nullptr, "Wayloom"},
        {"", "Wayloom"},
        {"/media/sd/DCIM/2024_0501_081233_F.MP4", "2024_0501_081233_F.MP4 \u2014 Wayloom"},
        {"clip.mp4", "clip.mp4 \u2014 Wayloom"},
        {"/tmp/\xe8\xa1\x8c\xe8\xbd\xa6.mp4", "\xe8\xa1\x8c\xe8\xbd\xa6.mp4 \u2014 Wayloom"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowTitleFor(c.path), c.title) << (c.path ? c.path : "null");
    // A name that is not UTF-8 still gives a valid UTF-8 title.
    std::string latin1 = WindowTitleFor("/tmp/fahrt_\xe4.mp4");
    EXPECT_TRUE(g_utf8_validate(latin1.c_str(), -1, nullptr)) << latin1;
    EXPECT_NE(latin1.find("fahrt_"), std::string::npos);
    EXPECT_NE(latin1.find(" \u2014 Wayloom"), std::string::npos);
}
