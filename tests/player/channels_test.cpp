// Several cameras at once: where the layouts put the channels, and, on a
// private Xvfb display, that the pictures on screen belong to the same moment
// (each fixture picture carries its moment as bars, read back from the screen)
// through playing, seeking while playing and paused, stepping and mirroring,
// and that a channel that cannot be shown leaves the others playing.
#include "channel_compose.h"
#include "channel_plan.h"
#include "display.h"
#include "engine_test_support.h"
#include "player_commands.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// WAYLOOM_FIXTURE_DIR must be a string literal supplied by the build. The name is appended as it
// is, so a file that does not exist still gives a path, which the missing_R.mp4 case relies on.
std::string channel_file(const char* name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/channels/" + name;
}

TEST(ChannelLayout, CellsLieInsideTheComposedPictureWithoutCoveringEachOther)
{
    // All cells are expected at 16:9, so a 320 wide half is 180 high. Side by side in 640x480 that
    // leaves (480 - 180) / 2 = 150 above each cell; in the grid each row is 240 high and leaves
    // 30.
    const double wide = 16.0 / 9.0;
    struct Case {
        const char* name;
        ChannelLayout layout;
        int corner, count, area_w, area_h;
        int composed_w, composed_h;
        ChannelCell main, first; // the main cell and the first other one
    };
    // For the inset at corner 0 the margin is 12 on both sides: 436 + 192 + 12 = 640 and 240 + 108
    // + 12 = 360. Corner 2 puts the same margin at the top left. The main layout gives the other
    // channels an empty cell, and a 641x361 area is composed as 640x360.
    const Case cases[] = {
        {"inset, bottom right: the main letterboxed, the inset a third of it",
         CHANNEL_LAYOUT_INSET,
         0,
         2,
         640,
         480,
         640,
         360,
         {0, 0, 640, 360},
         {436, 240, 192, 108}},
        {"inset, top left",
         CHANNEL_LAYOUT_INSET,
         2,
         2,
         640,
         480,
         640,
         360,
         {0, 0, 640, 360},
         {12, 12, 192, 108}},
        {"side by side: two halves of the area",
         CHANNEL_LAYOUT_SIDE,
         0,
         2,
         640,
         480,
         640,
         480,
         {0, 150, 320, 180},
         {320, 150, 320, 180}},
        {"grid of three: two columns, two rows",
         CHANNEL_LAYOUT_GRID,
         0,
         3,
         640,
         480,
         640,
         480,
         {0, 30, 320, 180},
         {320, 30, 320, 180}},
        {"the main alone",
         CHANNEL_LAYOUT_MAIN,
         0,
         3,
         640,
         480,
         640,
         360,
         {0, 0, 640, 360},
         {0, 0, 0, 0}},
        {"odd area sizes give even cells",
         CHANNEL_LAYOUT_SIDE,
         0,
         2,
         641,
         361,
         640,
         360,
         {0, 90, 320, 180},
         {320, 90, 320, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double aspects[kChannelsMax] = {wide, wide, wide, wide};
        ChannelCell cells[kChannelsMax];
        int w = 0, h = 0;
        channel_layout_cells(c.layout, c.corner, c.area_w, c.area_h, c.count, aspects, cells, &w,
                             &h);
        EXPECT_EQ(w, c.composed_w);
        EXPECT_EQ(h, c.composed_h);
        const ChannelCell got[2] = {cells[0], cells[1]};
        const ChannelCell want[2] = {c.main, c.first};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].x, want[i].x) << i;
            EXPECT_EQ(got[i].y, want[i].y) << i;
            EXPECT_EQ(got[i].w, want[i].w) << i;
            EXPECT_EQ(got[i].h, want[i].h) << i;
        }
        // These checks run over all the channels of the case, while the exact comparison above
        // covers just the first two cells. An empty cell passes them as well.
        for (int i = 0; i < c.count; ++i) {
            EXPECT_GE(cells[i].x, 0);
            EXPECT_GE(cells[i].y, 0);
            EXPECT_LE(cells[i].x + cells[i].w, w);
            EXPECT_LE(cells[i].y + cells[i].h, h);
            // For values of zero or more each remainder is 0 or 1, so the sum is 0 only when all
            // four numbers are even.
            EXPECT_EQ(cells[i].x % 2 + cells[i].y % 2 + cells[i].w % 2 + cells[i].h % 2, 0);
        }
        // An inset lies on top of the main cell on purpose, and the main layout has empty cells,
        // so separation is asked only of the two layouts that divide the area.
        if (c.layout != CHANNEL_LAYOUT_SIDE && c.layout != CHANNEL_LAYOUT_GRID)
            continue;
        for (int i = 0; i < c.count; ++i) {
            for (int j = i + 1; j < c.count; ++j) {
                // Two cells are apart when one ends before the other begins on at least one axis.
                // Touching edges are allowed: 0 + 320 <= 320 holds for the two halves.
                EXPECT_TRUE(cells[i].x + cells[i].w <= cells[j].x ||
                            cells[j].x + cells[j].w <= cells[i].x ||
                            cells[i].y + cells[i].h <= cells[j].y ||
                            cells[j].y + cells[j].h <= cells[i].y)
                    << i << " and " << j;
            }
        }
    }
}

// The moment a cell shows: -1 when its bars are not clean (a picture being
// replaced, a note), else the number (0 for a black cell; `dark` then says
// every bar was dark).
int read_moment(SDL_Surface* s, const SDL_Rect& r, bool mirrored, bool* dark = nullptr)
{
    // The moment is a nine-bit number with its lowest bit in the leftmost bar, so values run from
    // 0 to 511. Moment 75 is 64 + 8 + 2 + 1, which makes bars 0, 1, 3 and 6 bright.
    int value = 0;
    bool all_dark = true;
    for (int i = 0; i < 9; ++i) {
        // Sampling at the middle of each bar keeps clear of the blurred edges that scaling leaves.
        // In a cell 320 wide the first bar is read at x = 17, or at 302 from the cell's left edge
        // when mirrored.
        const double centre = (i + 0.5) * r.w / 9.0;
        const int x = r.x + int(mirrored ? r.w - centre : centre);
        const int y = r.y + r.h / 4; // above the line of a note
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        Uint32 word = 0;
        // Copying the bytes avoids an unaligned read and works for pixel formats narrower than
        // four bytes; the word starts at zero so that unused bytes do not disturb SDL_GetRGB.
        std::memcpy(&word, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        Uint8 red, green, blue;
        SDL_GetRGB(word, s->format, &red, &green, &blue);
        const int lum = (red + green + blue) / 3;
        // A brightness from 61 to 189 is neither bar colour, and one such bar rejects the whole
        // reading. This return leaves `dark` untouched, so the caller's initial value stands.
        if (lum > 60 && lum < 190)
            return -1;
        if (lum >= 190) {
            value |= 1 << i;
            all_dark = false;
        }
    }
    if (dark)
        *dark = all_dark;
    return value;
}

// Index 0 is the main channel and the others follow in plan order. When `ok` is false nothing was
// read, and the moments keep their -1, the same value as an unclean cell.
struct Reading {
    bool ok = false;
    int moment[kChannelsMax] = {-1, -1, -1, -1};
    bool dark[kChannelsMax] = {};
};

// A test chooses layout and mirrors, calls play() and then compares moments read back from the
// surface. The layout, corner, plan and mirrors are set through free functions and outlive the
// fixture object, so SetUp and TearDown between them put each one back to a known state.
class ChannelsTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // With a display available the driver override is taken out of the environment, so SDL
        // picks a video driver itself. Without one, whatever is set stays.
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        engine.settings.sync = SYNC_VIDEO;
        engine.settings.loop = 0; // never ends (and is freed) while looked at
        // read_screen() computes the cells for the same 640x480 area, so the sizes there and here
        // have to change together.
        window.video_width = 640;
        window.video_height = 480;
        window.video_area_ready = 1;
        window.play_state = PLAY_STATE_PLAYING;
        channel_layout_set(CHANNEL_LAYOUT_SIDE);
        channel_corner_set(0);
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        // An empty plan and cleared mirrors keep the next test from starting with this one's
        // channels. Layout and corner are not reset here because SetUp sets them.
        channel_plan_set(ChannelPlan{});
        channel_mirror_set("F", false);
        channel_mirror_set("R", false);
    }

    // Plays the front clip with `others`.
    void play(std::vector<ChannelSpec> others, const std::string& main = "2024_0501_081233_F.mp4")
    {
        // The plan is in place before player_start, so the playback begins with its channels. A
        // test that needs a certain stream of the main file sets main_stream_ before calling this.
        ChannelPlan plan;
        plan.main_key = "F";
        plan.main_stream = main_stream_;
        plan.others = std::move(others);
        // Counted from the plan because `others` has been moved from; the one added is the main
        // channel.
        count_ = int(plan.others.size()) + 1;
        channel_plan_set(plan);
        window.set_path(channel_file(main.c_str()));
        player_start(&window);
        // current_playback is read again at each poll because it may still be null just after the
        // start. A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(wait_until([] {
            VideoState* vs = engine.current_playback;
            return vs && vs->shown_count > 3;
        }));
    }

    // The moments on screen now, each cell read where the layout puts it
    // (all of the channels 16:9 unless `aspects` says otherwise).
    Reading read_screen(std::vector<double> aspects = {})
    {
        Reading out;
        VideoState* vs = engine.current_playback;
        if (!vs)
            return out;
        // Fills up the list without touching what was given: {16:9, 4:3} becomes four entries with
        // the 4:3 still second, and an empty list becomes four times 16:9.
        aspects.resize(kChannelsMax, 16.0 / 9.0);
        ChannelCell cells[kChannelsMax];
        int cw = 0, ch = 0;
        channel_layout_cells(channel_layout_get(), channel_corner_get(), 640, 480, count_,
                             aspects.data(), cells, &cw, &ch);
        std::lock_guard<std::mutex> lock(engine.surface_mutex); // no picture half drawn
        SDL_Surface* s = engine.video_surface;
        const SDL_Rect drawn = vs->picture_rect;
        // A picture whose size differs from the composed size of the current layout, such as one
        // drawn before a layout change, would be sampled at the wrong places. It gives a reading
        // that is not ok, and polling callers try again.
        if (!s || drawn.w < 2 || drawn.w != cw || drawn.h != ch)
            return out;
        SDL_LockSurface(s);
        for (int i = 0; i < count_; ++i) {
            // Cells are relative to the composed picture, so the place where that picture was
            // drawn is added to get surface coordinates.
            const SDL_Rect r{Sint16(drawn.x + cells[i].x), Sint16(drawn.y + cells[i].y),
                             Uint16(cells[i].w), Uint16(cells[i].h)};
            // Channel 0 follows the mirror switch of "F" and the others follow that of "R".
            // Reading a mirrored cell from its right side gives the same number as the plain
            // picture.
            const bool mirrored = channel_mirror_get(i == 0 ? "F" : "R");
            out.moment[i] = read_moment(s, r, mirrored, &out.dark[i]);
        }
        SDL_UnlockSurface(s);
        out.ok = true;
        return out;
    }

    // Reads the screen for `ms` while the clip plays and checks that every
    // clean reading of channel `other` lies within `within` pictures of the
    // main one's; returns how many readings were compared.
    int expect_in_step(int ms, int other = 1, int within = 1)
    {
        // Unclean readings and those before the rear's start are skipped without a failure, so a
        // blank screen would pass unnoticed. Callers therefore have to check the returned count as
        // well.
        int compared = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const Reading r = read_screen();
            // The rear camera begins at 12; before it the cell is black.
            if (r.ok && r.moment[0] >= 13 && r.moment[other] > 0) {
                EXPECT_LE(std::abs(r.moment[0] - r.moment[other]), within)
                    << "main " << r.moment[0] << ", channel " << r.moment[other];
                compared++;
            }
            // At 30 pictures a second one lasts about 33 ms, so this samples each at least once on
            // an idle machine; 1500 ms gives at most some 65 readings.
            std::this_thread::sleep_for(std::chrono::milliseconds(23));
        }
        return compared;
    }

    // Waits for a seek's picture to be on screen while paused, then reads it.
    Reading read_paused_at(int ms)
    {
        // Playback must be paused already, or shown_pts would run on past the target. The
        // tolerance of 0.02 s is less than one picture's 0.033 s, so a neighbouring picture does
        // not satisfy the wait.
        VideoState* vs = engine.current_playback;
        player_seek_to(ms);
        EXPECT_TRUE(wait_until([&] { return std::fabs(vs->shown_pts - ms / 1000.0) < 0.02; }));
        // shown_pts has reached the target by now; the extra time lets the other cells be composed
        // and drawn before the surface is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return read_screen();
    }

    // Number of channels with the main one included; read_screen() lays out and reads this many
    // cells.
    int count_ = 1;
    int main_stream_ = -1;
};

// The offset of 0.4 s is 12 pictures at 30 a second, which is why the comparisons leave out main
// moments below 13. The key "R" is also the name its mirror switch goes by.
ChannelSpec rear(const char* name = "2024_0501_081233_R.mp4", double offset = 0.4)
{
    ChannelSpec s;
    s.path = channel_file(name);
    s.offset_s = offset;
    s.label = "R";
    s.key = "R";
    return s;
}

TEST_F(ChannelsTest, FrontAndRearShowTheSameMomentInEveryLayoutThroughSeeksAndSteps)
{
    for (ChannelLayout layout : {CHANNEL_LAYOUT_SIDE, CHANNEL_LAYOUT_INSET, CHANNEL_LAYOUT_GRID}) {
        SCOPED_TRACE(int(layout));
        channel_layout_set(layout);
        play({rear()});
        EXPECT_GT(expect_in_step(1500), 15) << "playing from the start";
        player_seek_to(4000);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_GT(expect_in_step(800), 8) << "after a seek while playing";
        player_seek_to(1000); // back, before what the rear has decoded
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_GT(expect_in_step(800), 8) << "after a seek back while playing";

        player_toggle_pause();
        // The targets give moments 60, 150 and 21, all after the rear's start at 12. The main
        // picture may be one off, but the rear has to match it exactly, as nothing moves while
        // paused.
        for (int ms : {2000, 5000, 700}) {
            SCOPED_TRACE(ms);
            const Reading r = read_paused_at(ms);
            ASSERT_TRUE(r.ok);
            EXPECT_NEAR(r.moment[0], ms * 30 / 1000, 1) << "the main picture of that moment";
            EXPECT_EQ(r.moment[1], r.moment[0]) << "the rear picture of the same moment";
        }
        VideoState* vs = engine.current_playback;
        for (int step = 0; step < 3; ++step) {
            const double before = vs->shown_pts;
            player_step_frame();
            // The step is done once a later picture is shown; reading before that would compare
            // the old pictures again.
            ASSERT_TRUE(wait_until([&] { return vs->shown_pts > before; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const Reading r = read_screen();
            EXPECT_EQ(r.moment[1], r.moment[0]) << "step " << step;
        }
        player_stop();
        // The window counts stops over the whole test, so the three rounds wait for one, two and
        // three of them.
        ASSERT_TRUE(window.wait_stopped(int(layout == CHANNEL_LAYOUT_SIDE    ? 1
                                            : layout == CHANNEL_LAYOUT_INSET ? 2
                                                                             : 3)));
    }
}

TEST_F(ChannelsTest, ThreeCamerasInTheGridStayInStep)
{
    channel_layout_set(CHANNEL_LAYOUT_GRID);
    // The cabin clip keeps the rear's offset of 0.4 s and gets a key of its own. The two checks
    // then compare channels 1 and 2 with the main one in turn.
    ChannelSpec cabin = rear("2024_0501_081233_I.mp4");
    cabin.label = cabin.key = "I";
    play({rear(), cabin});
    EXPECT_GT(expect_in_step(1200, 1), 10);
    EXPECT_GT(expect_in_step(1200, 2), 10);
}

TEST_F(ChannelsTest, MirroredCameraShowsItsPictureTheOtherWayRound)
{
    play({rear()});
    player_toggle_pause();
    Reading r = read_paused_at(2000);
    ASSERT_EQ(r.moment[1], 60);
    // The seek that follows brings up a new picture drawn with the new setting. The moments used
    // are not symmetric: 75 read from the wrong side would be 256 + 128 + 32 + 4 = 420, so a
    // missing flip cannot pass.
    channel_mirror_set("R", true); // read_screen reads its bars from the right now
    r = read_paused_at(2500);
    EXPECT_EQ(r.moment[1], 75) << "mirrored, read from the right";
    EXPECT_EQ(r.moment[0], 75) << "the front is not mirrored";
    channel_mirror_set("F", true);
    r = read_paused_at(3000);
    EXPECT_EQ(r.moment[0], 90) << "the main picture mirrored too";
    EXPECT_EQ(r.moment[1], 90);
}

TEST_F(ChannelsTest, ACameraAloneIsMirroredWhenAskedAndDrawnAsItIsOtherwise)
{
    // With no other channels the plan still carries the key "F", which is what the mirror switch
    // is looked up by.
    play({}); // the front alone, its camera named
    player_toggle_pause();
    Reading r = read_paused_at(2000);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.moment[0], 60);
    channel_mirror_set("F", true);
    r = read_paused_at(2500);
    EXPECT_EQ(r.moment[0], 75) << "read from the right";
}

TEST_F(ChannelsTest, TwoVideoStreamsOfOneFilePlayAsTwoChannels)
{
    // Both channels name the same path and differ only in the stream: 0 for the main one, 1 for
    // this.
    ChannelSpec second;
    second.path = channel_file("dual_stream.mp4");
    second.stream = 1;
    second.label = second.key = "R";
    main_stream_ = 0;
    play({second}, "dual_stream.mp4");
    int compared = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        const Reading r = read_screen();
        // Both streams are expected to start together, so there is no wait for moment 13 and a
        // second channel at 0 counts. expect_in_step() would drop those readings.
        if (r.ok && r.moment[0] > 0 && r.moment[1] >= 0) {
            EXPECT_LE(std::abs(r.moment[0] - r.moment[1]), 1);
            compared++;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(23));
    }
    EXPECT_GT(compared, 15);
}

TEST_F(ChannelsTest, ChannelThatCannotBeShownIsBlackWithItsNoteWhileTheMainPlays)
{
    struct Case {
        const char* file;
        const char* reason_on_stderr; // "" when it plays on without a word
        // False when the channel has pictures at first, so that its moments are compared before
        // any note is looked for.
        bool note_at_once;
    };
    const Case cases[] = {
        {"not_media_R.mp4", "channel not shown", true}, {"cut_R.mp4", "channel not shown", true},
        {"audio_only_R.mp4", "no video stream", true},  {"missing_R.mp4", "no such file", true},
        {"short_R.mp4", "channel ended at", false},     {"rate_size_R.mp4", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Capturing begins before play() so that messages from opening the channel are included.
        // Only one capture can be active at a time, so each round collects its own before the next
        // starts.
        testing::internal::CaptureStderr();
        play({rear(c.file)});
        VideoState* vs = engine.current_playback;
        if (std::string(c.file) == "rate_size_R.mp4") {
            // 25 pictures a second: within one of its frame periods (1.2 of ours).
            ChannelCell cells[kChannelsMax];
            (void)cells;
            count_ = 2;
            int compared = 0;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (std::chrono::steady_clock::now() < end) {
                // The second clip is 4:3 and its cell has another shape, so its aspect must be
                // passed for the bars to be found.
                const Reading r = read_screen({16.0 / 9.0, 4.0 / 3.0});
                if (r.ok && r.moment[0] >= 13 && r.moment[1] > 0) {
                    EXPECT_LE(std::abs(r.moment[0] - r.moment[1]), 2);
                    compared++;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(23));
            }
            EXPECT_GT(compared, 15);
        } else if (!c.note_at_once) {
            EXPECT_GT(expect_in_step(1000), 8) << "in step while it lasts";
        }
        // Past its end (or at once), black with a note; the main picture goes on.
        if (std::string(c.file) != "rate_size_R.mp4") {
            player_seek_to(3500);
            // The seek goes to moment 105. Twenty further pictures prove that the main channel
            // keeps running, and leave time for the channel's note to replace its last picture.
            const int shown = vs->shown_count;
            ASSERT_TRUE(wait_until([&] { return vs->shown_count > shown + 20; }))
                << "the main picture plays on";
            const Reading r = read_screen();
            ASSERT_TRUE(r.ok);
            EXPECT_GE(r.moment[0], 100) << "the main picture of that moment";
            EXPECT_TRUE(r.dark[1]) << "the channel's place is black";
            const ChannelShown shown_now = channel_set_shown(vs->channels);
            // Notes and picture times leave out the main channel, so entry 0 belongs to channel 1
            // on screen. A time that is not a number means that no picture of it is shown.
            ASSERT_EQ(shown_now.notes.size(), 1u);
            EXPECT_NE(shown_now.notes[0], "") << "with a note";
            EXPECT_TRUE(std::isnan(shown_now.picture_t[0]));
        }
        player_stop();
        // The case's index plus one is the number of stops so far. The loop variable has to stay a
        // reference, since its address gives the index.
        ASSERT_TRUE(window.wait_stopped(int(&c - cases) + 1));
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.reason_on_stderr) {
            // The message must name the full path as well as the reason, so that it is clear which
            // channel failed.
            EXPECT_NE(err.find(channel_file(c.file)), std::string::npos) << err;
            EXPECT_NE(err.find(c.reason_on_stderr), std::string::npos) << err;
        }
    }
}

} // namespace
