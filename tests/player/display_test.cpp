// Showing pictures: the letterbox rectangle, the GPS point of each shown picture
// (the clip's track cursor matching it, the track shift applied once), the end of
// a file and the position reports, on a private Xvfb display.
#include "display.h"
#include "engine_test_support.h"
#include "gps/track_cursor.h"
#include "gps/track_rules.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>
#include "tests/support/scratch_folder.h"

namespace
{

// Checks how pictures are placed and shown, first through compute_display_rect alone on a table of
// sizes, then through whole playbacks. A playback test sets the window's state and path, calls
// player_start, and waits for the stopped notice or for the playback's shown_count to rise. It
// then reads what the window recorded or the pixels of engine.video_surface. That surface is null
// after shutdown, so pixels are read before player_stop, while recorded points and reports can be
// read after the end.
TEST(DisplayRect, FitsPictureIntoAreaKeepingItsShape)
{
    struct Case {
        const char* name;
        int width, height, sar_num, sar_den, area_w, area_h;
        SDL_Rect expected;
    };
    // Sides are cut to even numbers, though not below 1, and the result is centred. For 16:9 in
    // 300x300 the height is 300 * 180 / 320 = 168.75, made 168, and y is (300 - 168) / 2 = 66. In
    // the 1x1 area the cut alone would leave 0.
    const Case cases[] = {
        {"720p in 400x300: 533 is made 532, too wide, 225 made 224",
         1280,
         720,
         1,
         1,
         400,
         300,
         {0, 38, 400, 224}},
        {"unset sample aspect counts as square", 1280, 720, 0, 1, 400, 300, {0, 38, 400, 224}},
        {"4:3 in a square: letterboxed", 320, 240, 1, 1, 300, 300, {0, 38, 300, 224}},
        {"16:9 in a square: letterboxed", 320, 180, 1, 1, 300, 300, {0, 66, 300, 168}},
        {"4:3 in 16:9: pillarboxed", 320, 240, 1, 1, 640, 360, {80, 0, 480, 360}},
        {"anamorphic 2:1 pixels: 3:1 on screen", 360, 240, 2, 1, 600, 600, {0, 200, 600, 200}},
        {"1x1 area: never empty", 1280, 720, 1, 1, 1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueuedPicture p{};
        p.width = c.width;
        p.height = c.height;
        p.sample_aspect = AVRational{c.sar_num, c.sar_den};
        SDL_Rect r;
        compute_display_rect(&r, 0, 0, c.area_w, c.area_h, &p);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

class DisplayTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // With a display present SDL picks the video driver itself; without one, the driver named
        // in the environment stays in force.
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        engine.settings.sync = SYNC_VIDEO;
        window.video_width = 320;
        window.video_height = 240;
        // Pictures are drawn only while this is non-zero; a test that wants a black surface clears
        // it before player_start.
        window.video_area_ready = 1;
        window.play_state = PLAY_STATE_PLAYING;
    }
};

TEST_F(DisplayTest, GpsPointsOfShownPicturesAreReportedOnceInOrder)
{
    window.set_path(media("gps_srt.mp4"));
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(1, 10000)) << "the clip ends by itself";
    struct Expected {
        float lon, lat;
    };
    // The f suffix lets the exact compare below work: both sides are rounded to the same float,
    // while a double literal would differ from the widened float. Near 116 a float steps by about
    // 0.0000076 degrees.
    const Expected expected[] = {
        {116.000035f, 39.000015f}, {116.002835f, 39.001215f}, {116.007035f, 39.003015f},
        {116.011235f, 39.004815f}, {116.016835f, 39.007215f},
    };
    std::vector<RecordingWindow::Point> got = window.trace();
    // Has to end the test on a mismatch, since the loop below indexes expected by the size of got.
    ASSERT_EQ(got.size(), 5u) << "the point after the end meets no picture";
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].longitude, expected[i].lon) << i;
        EXPECT_EQ(got[i].latitude, expected[i].lat) << i;
    }
}

TEST_F(DisplayTest, FileWithoutGpsReportsNoPoint)
{
    window.set_path(media("h264_only_25.mp4"));
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(1, 10000));
    EXPECT_TRUE(window.trace().empty());
}

TEST_F(DisplayTest, EndOfClipStopsWithOneNoticeAndPositionReachesDuration)
{
    engine.settings.stats = 1;
    struct Report {
        std::chrono::steady_clock::time_point at;
        double ms;
    };
    window.set_path(media("h264_only_25.mp4"));
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(1, 10000));
    // Leaves time for a late second notice before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(window.stopped(), 1);
    const auto reports = window.elapsed();
    // Also keeps the order check from passing on an empty list and makes back() valid.
    ASSERT_GT(reports.size(), 10u);
    for (size_t i = 1; i < reports.size(); i++)
        EXPECT_GE(reports[i].ms, reports[i - 1].ms) << "never backwards";
    // At 25 pictures a second the last one starts at 2000 - 40 = 1960 ms; the further 1 allows for
    // rounding.
    EXPECT_GE(reports.back().ms, 2000 - 40 - 1) << "within one frame of the duration";
    EXPECT_LE(reports.back().ms, 2000);
    // Seconds are cut, not rounded: 1960 ms reads as 00:00:01.
    EXPECT_EQ(reports.back().text, "00:00:01/");
    // At most one report per 30 ms: 2 s of playing gives at most 67.
    EXPECT_LE(reports.size(), 2000u / 30 + 1);
}

// Reads the picture SDL shows (its software overlay draws into the screen surface).
struct Pixel {
    int r, g, b;
};
// The caller keeps x and y inside the surface; they are not checked here. The raw value is copied
// out under the lock and then split by the surface's own format, so callers need not know its
// pixel layout.
Pixel pixel_at(SDL_Surface* s, int x, int y)
{
    SDL_LockSurface(s);
    // pitch is the row length in bytes including padding, so rows are stepped by it and not by
    // width times pixel size.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    // Starts at 0 because a pixel of fewer than four bytes fills only part of it.
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return {r, g, b};
}

TEST_F(DisplayTest, PicturesAreLetterboxedInSquareArea)
{
    engine.settings.loop = 0; // never ends (and is freed) while looked at
    struct Case {
        const char* file;
        SDL_Rect picture;
    };
    const Case cases[] = {
        {"h264_only_25.mp4", {0, 38, 300, 224}}, // 4:3
        {"wide_16x9.mp4", {0, 66, 300, 168}},    // 16:9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new window for each clip starts its count of stopped notices at zero.
        RecordingWindow w;
        w.video_width = 300;
        w.video_height = 300;
        w.video_area_ready = 1;
        w.set_path(media(c.file));
        player_start(&w);
        // current_playback is null while nothing plays, hence the test before shown_count is read.
        ASSERT_TRUE(wait_until([] {
            VideoState* vs = engine.current_playback;
            return vs && vs->shown_count > 5;
        }));
        VideoState* vs = engine.current_playback;
        vs->paused = 1; // hold the picture while it is read
        // Gives a picture already being drawn time to finish before the surface is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(engine.video_surface, nullptr);
        EXPECT_EQ(engine.video_surface->w, 300);
        EXPECT_EQ(engine.video_surface->h, 300);
        auto dark = [](Pixel p) { return p.r + p.g + p.b < 30; };
        const SDL_Rect& r = c.picture;
        EXPECT_TRUE(dark(pixel_at(engine.video_surface, 150, r.y / 2))) << "band above";
        // The middle of the lower band: for the 4:3 clip the picture ends at 38 + 224 = 262, and
        // half of the remaining 38 rows gives y = 281.
        EXPECT_TRUE(dark(pixel_at(engine.video_surface, 150, r.y + r.h + (300 - r.y - r.h) / 2)))
            << "band below";
        int lit = 0;
        // Samples 15 columns on two rows just inside the picture, 30 points in all. A picture
        // shorter than expected would leave these rows in the black bands; asking for more than 10
        // lit points still allows for dark spots in the image.
        for (int x = 10; x < 300; x += 20)
            lit += !dark(pixel_at(engine.video_surface, x, r.y + 4)) +
                   !dark(pixel_at(engine.video_surface, x, r.y + r.h - 5));
        EXPECT_GT(lit, 10) << "the picture reaches its top and bottom edges";
        vs->paused = 0;
        player_stop();
        ASSERT_TRUE(w.wait_stopped());
        // The event loop has to be over before w goes out of scope and the next clip starts.
        player_join_event_loop();
    }
}

TEST_F(DisplayTest, WindowRefreshesAreSafeWhileSurfaceIsRemade)
{
    engine.settings.loop = 0; // never ends (and is freed) while looked at
    window.set_path(media("h264_only_25.mp4"));
    player_start(&window);
    ASSERT_TRUE(wait_until([] {
        VideoState* vs = engine.current_playback;
        return vs && vs->shown_count > 2;
    }));
    std::atomic<bool> done{false};
    std::atomic<long> calls{0};
    std::thread resizer([&] { // the window's resize handler, on its own thread
        while (!done) {
            refresh_video_area(320, 240);
            calls++;
        }
    });
    for (int i = 0; i < 6; i++) { // each toggle opens the surface again
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_f;
        SDL_PushEvent(&key);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
    // The resizer keeps calling for a while after the stopped notice, so refreshes also meet an
    // engine that has shut down.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    // The thread uses done and calls by reference, so it has to end before they go out of scope.
    resizer.join();
    // Shows that the refreshes really ran alongside the toggles.
    EXPECT_GT(calls.load(), 100);
    EXPECT_EQ(engine.video_surface, nullptr) << "forgotten at shutdown, so later calls do nothing";
    refresh_video_area(320, 240);
}

TEST_F(DisplayTest, NothingDrawnWhileVideoAreaNotReadyButGpsStillReported)
{
    engine.settings.loop = 0; // never ends (and is freed) while looked at
    window.video_area_ready = 0;
    window.set_path(media("gps_srt.mp4"));
    player_start(&window);
    // shown_count rises even though nothing is drawn, so it can serve as the sign that pictures
    // have passed.
    ASSERT_TRUE(wait_until([] {
        VideoState* vs = engine.current_playback;
        return vs && vs->shown_count > 3;
    }));
    ASSERT_NE(engine.video_surface, nullptr);
    const Pixel centre = pixel_at(engine.video_surface, 160, 120);
    EXPECT_LT(centre.r + centre.g + centre.b, 30) << "the surface stays black";
    EXPECT_FALSE(window.trace().empty()) << "the first point is still reported";
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

// A window that keeps, for every picture shown, the point posted for it, and
// gives the clip's track the shift a user chose with the keys.
class ShiftedTrackWindow : public RecordingWindow
{
  public:
    explicit ShiftedTrackWindow(int64_t shift_us) : shift_us_(shift_us) {}
    // The shift is set before the cursor is stored, so track() hands out one that already has it.
    // A null track is stored as it is.
    void SetTrackCursor(std::shared_ptr<TrackCursor> track) override
    {
        if (track)
            track_cursor_set_shift(track.get(), shift_us_);
        std::lock_guard<std::mutex> l(lock_);
        track_ = std::move(track);
    }
    // Opens the entry for a picture; it counts as having no point until PostTracePoint fills it.
    void SetPictureTime(int64_t pts_us) override
    {
        std::lock_guard<std::mutex> l(lock_);
        pictures_.push_back({pts_us, false, 0, 0});
    }
    // Ties the point to the newest picture, which relies on SetPictureTime being called first for
    // the same picture. A second point for that picture leaves the entry alone, and a point before
    // the first picture reaches only the base class.
    void PostTracePoint(float longitude, float latitude) override
    {
        RecordingWindow::PostTracePoint(longitude, latitude);
        std::lock_guard<std::mutex> l(lock_);
        if (!pictures_.empty() && !pictures_.back().posted)
            pictures_.back() = {pictures_.back().pts_us, true, longitude, latitude};
    }
    // longitude and latitude mean something only when posted is true; until then they are 0.
    struct Picture {
        int64_t pts_us;
        bool posted;
        float longitude, latitude;
    };
    std::vector<Picture> pictures()
    {
        std::lock_guard<std::mutex> l(lock_);
        return pictures_;
    }
    std::shared_ptr<TrackCursor> track()
    {
        std::lock_guard<std::mutex> l(lock_);
        return track_;
    }

  private:
    const int64_t shift_us_;
    // Guards track_ and pictures_, which are written during playback and read by the test.
    std::mutex lock_;
    std::shared_ptr<TrackCursor> track_;
    std::vector<Picture> pictures_;
};

TEST_F(DisplayTest, WithAShiftTheMapsPointAndTheTelemetryLineAgreePictureByPicture)
{
    // A 3 s clip at 25 pictures a second and, beside it, a track driving east
    // at 15 m/s: a fix every 250 ms from 13 ms on, so that with the track
    // shifted by +0.7 s some pictures meet a fix within 20 ms and others not.
    constexpr int64_t kShiftUs = 700000;
    const wayloom_test::ScratchFolder scratch("shifted");
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    const std::string clip = std::string(dir) + "/drive.mp4";
    // A copy lets the .srt of the same stem lie beside the clip without touching the shared media
    // folder.
    ASSERT_EQ(std::system(("cp '" + media("h264_aac_25.mp4") + "' '" + clip + "'").c_str()), 0);
    std::vector<int64_t> fix_us;
    {
        // The enclosing block closes the stream, so the track is complete on disk before the
        // player starts.
        std::ofstream srt(std::string(dir) + "/drive.srt");
        for (int j = 0; j < 12; ++j) {
            const int ms = 13 + 250 * j;
            fix_us.push_back(ms * 1000LL);
            char cue[200];
            // Each cue lasts 1 ms. The milliseconds are 13, 263, 513 or 763, so adding 1 never
            // carries into the seconds. Each fix lies 3.75 m east of the one before.
            std::snprintf(cue, sizeof cue,
                          "%d\n00:00:%02d,%03d --> 00:00:%02d,%03d\nGPS (%.7f, 39.9000000, 54)\n\n",
                          j + 1, ms / 1000, ms % 1000, ms / 1000, ms % 1000 + 1,
                          116.4 + ms * 15.0 / 1000 / (111195.0 * std::cos(39.9 * M_PI / 180)));
            srt << cue;
        }
    }
    ShiftedTrackWindow shifted(kShiftUs);
    shifted.video_width = 320;
    shifted.video_height = 240;
    shifted.video_area_ready = 1;
    shifted.play_state = PLAY_STATE_PLAYING;
    shifted.set_path(clip);
    player_start(&shifted);
    ASSERT_TRUE(shifted.wait_stopped(1, 15000)) << "the clip ends by itself";
    std::system((std::string("rm -rf ") + dir).c_str());

    // The shared pointer keeps the cursor usable after the playback has ended.
    const std::shared_ptr<TrackCursor> track = shifted.track();
    ASSERT_NE(track, nullptr) << "the engine hands the clip's track to the window";
    ASSERT_EQ(track->track.fixes.size(), fix_us.size());
    EXPECT_EQ(track_cursor_shift(*track), kShiftUs);
    int compared = 0, without_fix = 0;
    for (const ShiftedTrackWindow::Picture& p : shifted.pictures()) {
        bool fix_near = false;
        // A picture at time p belongs to track time p - 700 ms: the fix at 13 ms meets the picture
        // at 720 ms, 7 ms away, but not the one at 680 ms. The limit is half the 40 ms between
        // pictures, so a fix meets at most one.
        for (int64_t f : fix_us)
            fix_near |= std::llabs(p.pts_us - kShiftUs - f) < 20000;
        ASSERT_EQ(p.posted, fix_near) << "picture at " << p.pts_us << " us";
        if (!fix_near) {
            ++without_fix;
            continue;
        }
        // What the telemetry line shows for the same picture.
        const Telemetry line = track_cursor_sample(*track, p.pts_us);
        ASSERT_TRUE(line.valid) << p.pts_us;
        const double apart = gps_distance_m(p.latitude, p.longitude, line.latitude, line.longitude);
        // Float rounding (about 0.3 m) and up to 20 ms of driving (0.3 m) fit within 1 m. A shift
        // missed or applied twice on one side would put the points 10.5 m apart.
        EXPECT_LT(apart, 1.0) << "picture at " << p.pts_us << " us";
        ++compared;
    }
    // Ten of the twelve shifted fixes fall inside the 3 s clip, the last at 2963 ms, so both
    // limits leave room for a few dropped pictures.
    EXPECT_GE(compared, 8) << "pictures that met a fix";
    EXPECT_GT(without_fix, 40);
}

} // namespace
