// A trip's clips through the engine with the next one opened while the current
// one plays: the next clip's first picture follows the last one's in the same
// playback loop, its sound follows the last sample without a gap, and the
// window still starts each clip and gets one stop report for it. The test
// thread plays the window's part: at each stop report it starts the next clip.
#include "engine_test_support.h"
#include "next_input.h"
#include "volume.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace
{

struct Shown {
    std::string path;
    double pts;
};
std::mutex& shown_mutex()
{
    static std::mutex m;
    return m;
}
std::vector<Shown>& shown()
{
    static std::vector<Shown> list;
    return list;
}
void record_shown(VideoState* vs, const QueuedPicture* picture)
{
    std::lock_guard<std::mutex> lock(shown_mutex());
    shown().push_back({vs->path, picture->pts});
}

std::vector<int16_t> read_samples(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

class NextInputTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Pictures on the private X server (the dummy driver makes no overlays).
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        out_path = std::string("/tmp/wayloom_next_input_") + std::to_string(getpid()) + ".raw";
        // The sound at its real pace (one 1024-sample buffer per 23 ms), as a
        // device plays it, written to a file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out_path.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "23", 1);
        engine.volume_percent = kVolumeMax;
        engine_seams.picture_shown = record_shown;
        std::lock_guard<std::mutex> lock(shown_mutex());
        shown().clear();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        std::remove(out_path.c_str());
    }
    // The window's start of `path`, naming `next` as the clip after it.
    void start(const std::string& path, const std::string& next)
    {
        window.set_path(path);
        player_start(&window);
        player_set_next(next.c_str());
    }
    std::vector<Shown> pictures()
    {
        std::lock_guard<std::mutex> lock(shown_mutex());
        return shown();
    }
    std::string out_path;
};

const std::vector<std::string> kClips = {media("gapless_1.mov"), media("gapless_2.mov"),
                                         media("gapless_3.mov")};

TEST_F(NextInputTest, ThreeClipsPlayAsOneWithoutAGapInPicturesOrSound)
{
    start(kClips[0], kClips[1]);
    for (size_t k = 1; k < kClips.size(); k++) {
        ASSERT_TRUE(window.wait_stopped(int(k), 15000)) << "clip " << k;
        // The stop report of a clip that ended by itself comes while the next
        // one plays: the window's start of that one takes it on.
        EXPECT_TRUE(player_next_continues()) << "clip " << k;
        start(kClips[k], k + 1 < kClips.size() ? kClips[k + 1] : "");
    }
    ASSERT_TRUE(window.wait_stopped(3, 15000));
    player_join_event_loop();
    EXPECT_EQ(window.stopped(), 3) << "one stop report per clip";
    EXPECT_EQ(window.durations().size(), 3u) << "each clip's duration once";
    EXPECT_TRUE(window.messages().empty());

    // Pictures: the clips in order, and at each join the last picture of one
    // (at 0.96 s) straight before the first of the next (at 0 s).
    const std::vector<Shown> seen = pictures();
    ASSERT_FALSE(seen.empty());
    size_t clip = 0;
    for (size_t i = 0; i < seen.size(); i++) {
        if (seen[i].path == kClips[clip])
            continue;
        ASSERT_LT(clip + 1, kClips.size()) << seen[i].path;
        ASSERT_EQ(seen[i].path, kClips[clip + 1]) << "picture " << i;
        ASSERT_GT(i, 0u);
        EXPECT_NEAR(seen[i - 1].pts, 0.96, 1e-6) << "clip " << clip << " ends on its last picture";
        EXPECT_NEAR(seen[i].pts, 0.0, 1e-6) << "clip " << clip + 1 << " starts on its first";
        clip++;
    }
    EXPECT_EQ(clip, 2u) << "all three clips shown";

    // Sound: the clips' samples, one after the other, with nothing between
    // them (a gap or a cut would be a click); of the last clip its first half
    // (the playback ends with its last picture, as any playback does).
    std::vector<int16_t> want;
    for (int n = 1; n <= 3; n++) {
        const std::vector<int16_t> part =
            read_samples(media(("gapless_" + std::to_string(n) + ".s16").c_str()));
        ASSERT_GT(part.size(), 40000u);
        want.insert(want.end(), part.begin(), part.begin() + (n < 3 ? part.size() : 22050));
    }
    const std::vector<int16_t> out = read_samples(out_path);
    const auto begin = std::search(out.begin(), out.end(), want.begin() + 1, want.begin() + 65);
    ASSERT_NE(begin, out.end()) << "clip 1's sound is in the output";
    const size_t at = size_t(begin - out.begin()) - 1;
    ASSERT_GE(out.size(), at + want.size()) << "the whole sound came out";
    size_t same = 0;
    while (same < want.size() && out[at + same] == want[same])
        same++;
    EXPECT_EQ(same, want.size()) << "the sound differs at sample " << same << " (clip 1 has "
                                 << read_samples(media("gapless_1.s16")).size() << ")";
}

// The window goes elsewhere after a join (another file chosen at that moment):
// the clip that took over ends without a report of its own, and the other
// file plays as its own playback.
TEST_F(NextInputTest, AWindowThatStartsAnotherFileEndsTheClipThatTookOver)
{
    start(kClips[0], kClips[1]);
    ASSERT_TRUE(window.wait_stopped(1, 15000));
    ASSERT_TRUE(player_next_continues());
    start(media("h264_only_25.mp4"), "");
    ASSERT_TRUE(window.wait_stopped(2, 15000));
    player_join_event_loop();
    EXPECT_EQ(window.stopped(), 2);
    EXPECT_EQ(window.durations().size(), 2u) << "clip 1 and the other file; clip 2 never claimed";
    EXPECT_FALSE(player_next_continues());
}

// A next clip that cannot be opened is not taken over: the first clip stops as
// it always did, and the window's own start of the bad one reports it, once.
TEST_F(NextInputTest, ANextClipThatCannotBeOpenedIsLeftToTheWindowsStart)
{
    start(kClips[0], media("not_media.mp4"));
    ASSERT_TRUE(window.wait_stopped(1, 15000));
    EXPECT_FALSE(player_next_continues());
    player_join_event_loop();
    start(media("not_media.mp4"), "");
    ASSERT_TRUE(window.wait_stopped(2, 15000));
    player_join_event_loop();
    EXPECT_EQ(window.messages().size(), 1u) << "one box, from the window's start";
    EXPECT_EQ(window.play_path[0], '\0') << "the refused clip's report says so";
    EXPECT_EQ(engine.next_input.pending.load(), nullptr);
}

// A stop while the next clip is open already closes it with the playback.
TEST_F(NextInputTest, AStopBeforeTheEndClosesTheNextClipToo)
{
    start(kClips[0], kClips[1]);
    ASSERT_TRUE(wait_until([] { return engine.next_input.pending.load() != nullptr; }));
    ASSERT_TRUE(wait_until([] {
        VideoState* next = engine.next_input.pending.load();
        return next && next->input_ready;
    }));
    player_stop();
    ASSERT_TRUE(window.wait_stopped(1, 15000));
    player_join_event_loop();
    EXPECT_EQ(window.stopped(), 1);
    EXPECT_FALSE(player_next_continues());
    EXPECT_EQ(engine.next_input.pending.load(), nullptr);
    for (const Shown& s : pictures())
        EXPECT_EQ(s.path, kClips[0]) << "nothing of the next clip was shown";
}

} // namespace
