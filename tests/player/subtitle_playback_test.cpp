// Bitmap subtitles in a real playback: what the display shows is read from the
// YV12 planes of each shown picture (the engine's picture_shown seam), on a
// private Xvfb display. Clips from tools/make_subtitle_fixtures.sh: event 1 from
// 0.5 s to about 1.5 s at (40, 160), 120 x 30, white with a 2-pixel black frame;
// event 2 from 2.0 s to about 2.5 s at (200, 40), 64 x 20, white.
#include "engine_test_support.h"
#include "player_commands.h"
#include "subpicture_queue.h"

#include <SDL.h>

namespace
{

std::string subtitle_clip(const char* name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/subtitles/" + name;
}

struct Seen {
    double pts;
    int event;   // 0 none, 1 or 2: which subtitle the planes show
    int stream;  // subtitle stream open when shown, -1 none
    bool queued; // the subpicture queue had a current subtitle
};

std::mutex seen_mutex;
std::vector<Seen> seen;

std::vector<Seen> seen_copy()
{
    std::lock_guard<std::mutex> l(seen_mutex);
    return seen;
}

struct Planes {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int py, pu, pv;
    uint8_t Y(int x, int r) const { return y[r * py + x]; }
};

// True when the luma of the rectangle is the subtitle: white inside, and for a
// framed one black on its outer two rows and columns.
bool shows_box(const Planes& p, int x, int y, int w, int h, bool framed)
{
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) {
            const bool border = c < x + 2 || c >= x + w - 2 || r < y + 2 || r >= y + h - 2;
            if (p.Y(c, r) != (framed && border ? 16 : 235))
                return false;
        }
    // Opaque white replaces chroma with white's (128, 128) inside.
    const int cu = (x + w / 2) / 2, cv = (y + h / 2) / 2;
    return p.u[cv * p.pu + cu] == 128 && p.v[cv * p.pv + cu] == 128;
}

void record_shown(VideoState* vs, const QueuedPicture* picture)
{
    SDL_Overlay* o = picture->overlay;
    int event = 0;
    if (SDL_LockYUVOverlay(o) == 0) {
        // YV12: plane 1 is V, plane 2 is U.
        const Planes p{o->pixels[0],  o->pixels[2],  o->pixels[1],
                       o->pitches[0], o->pitches[2], o->pitches[1]};
        if (o->w == 320 && o->h == 240) {
            if (shows_box(p, 40, 160, 120, 30, true))
                event = 1;
            else if (shows_box(p, 200, 40, 64, 20, false))
                event = 2;
        }
        SDL_UnlockYUVOverlay(o);
    }
    const bool queued = subpicture_current(&vs->subpictures) != nullptr;
    std::lock_guard<std::mutex> l(seen_mutex);
    seen.push_back({picture->pts, event, vs->subtitle_stream_index.load(), queued});
}

class SubtitlePlayback : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        engine.settings.sync = SYNC_VIDEO;
        engine_seams.picture_shown = record_shown;
        window.video_width = 320;
        window.video_height = 240;
        window.video_area_ready = 1;
        window.play_state = PLAY_STATE_PLAYING;
        std::lock_guard<std::mutex> l(seen_mutex);
        seen.clear();
    }
    void press(SDLKey key)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
};

// Which subtitle a picture at `pts` must show, or -1 where either is right: near
// an end, where the two formats store slightly different end times (DVD rounds to
// its clock ticks; DVB ends with a clear page), and, after a clear page, on the
// picture exactly at the next start: the refresh retires the current entry for a
// newer one only once the clock has passed that one's start.
int expected_event(double pts, bool after_clear_page)
{
    const double e = 1e-6;
    if (pts < 0.5 - e)
        return 0;
    if (pts < 1.47)
        return 1;
    if (pts < 1.55)
        return -1;
    if (pts < 2.0 - e)
        return 0;
    if (pts < 2.0 + e && after_clear_page)
        return -1;
    if (pts < 2.47)
        return 2;
    if (pts < 2.55)
        return -1;
    return 0;
}

class BitmapPlayback : public SubtitlePlayback, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BitmapPlayback, ShownPicturesCarryEachSubtitleFromItsStartUntilItsEnd)
{
    window.set_path(subtitle_clip(GetParam()));
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(1, 10000)) << "the clip ends by itself";
    EXPECT_TRUE(window.messages().empty());
    const std::vector<Seen> shown = seen_copy();
    ASSERT_GE(shown.size(), 70u) << "every picture of the 3 s clip is shown";
    const bool dvb = std::string(GetParam()).find("dvb") != std::string::npos;
    int with[3] = {0, 0, 0};
    for (const Seen& s : shown) {
        const int want = expected_event(s.pts, dvb);
        if (want < 0)
            continue;
        EXPECT_EQ(s.event, want) << "picture at " << s.pts << " s";
        with[s.event]++;
    }
    // Pictures come every 40 ms from 0: the first at or after 0.5 s is 0.52 s.
    EXPECT_EQ(with[1], 24) << "0.52 .. 1.44 s: each picture shows it";
    EXPECT_EQ(with[2], dvb ? 11 : 12) << "2.00 (DVD) or 2.04 (DVB) .. 2.44 s";
    EXPECT_EQ(with[0] + with[1] + with[2] + 4 + (dvb ? 1 : 0), int(shown.size()))
        << "only the pictures near an end were left out";
}

INSTANTIATE_TEST_SUITE_P(Streams, BitmapPlayback, ::testing::Values("dvdsub.mkv", "dvbsub.ts"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6); });

TEST_F(SubtitlePlayback, TextOnlySubtitlesPlayWithoutErrorAndShowNothing)
{
    window.set_path(subtitle_clip("text_only.mp4"));
    player_start(&window);
    ASSERT_TRUE(window.wait_stopped(1, 10000));
    EXPECT_TRUE(window.messages().empty());
    const std::vector<Seen> shown = seen_copy();
    ASSERT_GE(shown.size(), 70u);
    for (const Seen& s : shown) {
        EXPECT_EQ(s.event, 0) << s.pts;
        EXPECT_FALSE(s.queued) << "a text subtitle was queued at " << s.pts;
    }
    EXPECT_GE(shown[shown.size() / 2].stream, 0) << "the text stream was opened and drained";
}

// The subtitle key goes through the subtitle streams and then to none, and each
// newly opened stream's subtitles are shown on the next pass through the clip.
TEST_F(SubtitlePlayback, SubtitleKeyCyclesStreamsThenNone)
{
    engine.settings.loop = 0; // played without end, so the playback stays while looked at
    window.set_path(subtitle_clip("dvdsub_two.mkv"));
    player_start(&window);
    auto stream_now = [] {
        VideoState* vs = engine.current_playback;
        return vs ? vs->subtitle_stream_index.load() : -9;
    };
    ASSERT_TRUE(wait_until([&] { return stream_now() >= 1; }));
    // The first subtitle shown by the stream open now, after the time `from`
    // (index into seen); true when one appeared within one pass of the clip.
    auto shows_event_on = [&](int stream, size_t from) {
        return wait_until(
            [&] {
                const std::vector<Seen> s = seen_copy();
                for (size_t i = from; i < s.size(); ++i)
                    if (s[i].stream == stream && s[i].event == 1)
                        return true;
                return false;
            },
            7000);
    };
    const int order[] = {1, 2, -1};
    int at = stream_now() == 1 ? 0 : 1;
    ASSERT_TRUE(shows_event_on(order[at], 0));
    for (int step = 0; step < 3; ++step) {
        const int next = order[(at + 1) % 3];
        SCOPED_TRACE("to stream " + std::to_string(next));
        const size_t from = seen_copy().size();
        press(SDLK_t);
        ASSERT_TRUE(wait_until([&] { return stream_now() == next; }, 3000))
            << "now " << stream_now();
        at = (at + 1) % 3;
        if (next >= 0) {
            // The input was read ahead while the stream was off; from the start
            // again, the new stream's subtitles come in order.
            player_seek_to(0);
            EXPECT_TRUE(shows_event_on(next, from));
        } else {
            // A whole pass of the clip without any subtitle on the pictures.
            std::this_thread::sleep_for(std::chrono::milliseconds(3300));
            const std::vector<Seen> s = seen_copy();
            ASSERT_GT(s.size(), from + 60);
            for (size_t i = from; i < s.size(); ++i) {
                if (s[i].stream == -1) {
                    EXPECT_EQ(s[i].event, 0) << "picture at " << s[i].pts << " with no stream";
                }
            }
        }
    }
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

} // namespace
