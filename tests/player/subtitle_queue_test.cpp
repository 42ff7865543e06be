// The subpicture queue: when subtitles are retired, what a stream change drops,
// and how the decoder side waits and gives up.
#include "subpicture_queue.h"
#include "subtitle_overlay.h"
#include "subtitle_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace
{

// Fills the next slot with a one-rectangle subtitle at `pts` shown from start_ms
// to end_ms, and commits it. The rectangle's palette is av_malloc'ed as a
// decoder's is, so releasing it is checked by the leak checker.
int push(SubpictureQueue* q, double pts, uint32_t start_ms, uint32_t end_ms,
         uint32_t entry = yuva(255, 235, 128, 128))
{
    QueuedSubtitle* slot = subpicture_wait_for_slot(q);
    if (!slot)
        return -1;
    slot->pts = pts;
    slot->subtitle.start_display_time = start_ms;
    slot->subtitle.end_display_time = end_ms;
    slot->subtitle.num_rects = 1;
    slot->subtitle.rects = static_cast<AVSubtitleRect**>(av_mallocz(sizeof(AVSubtitleRect*)));
    auto* r = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
    slot->subtitle.rects[0] = r;
    r->x = r->y = 0;
    r->w = r->h = 2;
    r->type = SUBTITLE_BITMAP;
    r->nb_colors = 1;
    r->linesize[0] = 2;
    r->data[0] = static_cast<uint8_t*>(av_mallocz(4));
    r->data[1] = static_cast<uint8_t*>(av_malloc(4));
    *reinterpret_cast<uint32_t*>(r->data[1]) = entry;
    return subpicture_commit(q);
}

struct QueueFixture : ::testing::Test {
    SubpictureQueue q;
    void SetUp() override
    {
        ASSERT_EQ(subpicture_queue_init(&q), 0);
        subpicture_queue_start(&q);
    }
    void TearDown() override { subpicture_queue_destroy(&q); }
};

using SubpictureQueueTest = QueueFixture;

// Subtitle A at 1.0 s shown from 0 to end_ms; B at 2.0 s shown from 100 ms.
TEST_F(SubpictureQueueTest, RetiresWhenEndedOrWhenTheNextHasStarted)
{
    struct Case {
        const char* name;
        uint32_t end_ms;
        bool with_next;
        double clock;
        int retired;
    } cases[] = {
        {"before the end", 500, false, 1.4, 0},
        {"exactly at the end is still shown", 500, false, 1.5, 0},
        {"after the end", 500, false, 1.51, 1},
        {"long one, next not yet started", 5000, true, 2.09, 0},
        {"long one, next has started", 5000, true, 2.11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(push(&q, 1.0, 0, c.end_ms), 1);
        if (c.with_next) {
            ASSERT_EQ(push(&q, 2.0, 100, 900), 1);
        }
        EXPECT_EQ(expire_subtitles(&q, c.clock), c.retired);
        if (c.retired) {
            EXPECT_NE(subpicture_current(&q) ? subpicture_current(&q)->pts : 0.0, 1.0);
        }
        while (expire_subtitles(&q, 1e9) > 0) {
        }
        EXPECT_EQ(subpicture_queue_count(&q), 0);
    }
}

TEST_F(SubpictureQueueTest, ANewerSubtitleRetiresALongOneAndOnlyOnePerRefresh)
{
    ASSERT_EQ(push(&q, 1.0, 0, 60000), 1); // a minute long
    ASSERT_EQ(push(&q, 2.0, 0, 60000), 1);
    ASSERT_EQ(push(&q, 2.5, 0, 60000), 1);
    EXPECT_EQ(expire_subtitles(&q, 2.0), 0); // 2.0 is not before 2.0
    EXPECT_EQ(expire_subtitles(&q, 3.0), 1); // B has started: A goes
    EXPECT_EQ(subpicture_current(&q)->pts, 2.0);
    EXPECT_EQ(expire_subtitles(&q, 3.0), 1); // C has started: B goes
    EXPECT_EQ(subpicture_current(&q)->pts, 2.5);
    EXPECT_EQ(expire_subtitles(&q, 3.0), 0);
}

TEST_F(SubpictureQueueTest, BlendsOnlyPicturesAtOrAfterTheStart)
{
    ASSERT_EQ(push(&q, 1.0, 250, 1000), 1);
    struct Case {
        double picture_pts;
        int blended;
    } cases[] = {{1.0, 0}, {1.249, 0}, {1.25, 1}, {1.9, 1}};
    for (const Case& c : cases) {
        TestPicture pic(4, 4, 100, 128, 128);
        const YuvPlanes planes = pic.planes();
        EXPECT_EQ(blend_due_subtitle(&q, c.picture_pts, &planes, 4, 4), c.blended) << c.picture_pts;
        EXPECT_EQ(pic.y(0, 0), c.blended ? 235 : 100) << c.picture_pts;
    }
}

// Closing the stream marks what is queued as stale: nothing of it is blended,
// and the next refresh drops exactly those, keeping a subtitle of the stream
// opened meanwhile.
TEST_F(SubpictureQueueTest, StreamChangeDropsOnlyTheOldSubtitles)
{
    ASSERT_EQ(push(&q, 1.0, 0, 5000, yuva(255, 200, 128, 128)), 1);
    ASSERT_EQ(push(&q, 2.0, 0, 5000, yuva(255, 200, 128, 128)), 1);
    ASSERT_EQ(push(&q, 3.0, 0, 5000, yuva(255, 200, 128, 128)), 1);
    subpicture_queue_abort(&q);
    EXPECT_EQ(subpicture_current(&q), nullptr);
    EXPECT_EQ(push(&q, 4.0, 0, 5000), -1); // no room is handed out after an abort

    subpicture_queue_start(&q);
    ASSERT_EQ(push(&q, 0.5, 0, 5000, yuva(255, 50, 128, 128)), 1);
    TestPicture pic(4, 4, 100, 128, 128);
    const YuvPlanes planes = pic.planes();
    EXPECT_EQ(blend_due_subtitle(&q, 1.0, &planes, 4, 4), 0);

    EXPECT_EQ(expire_subtitles(&q, 0.0), 3);
    EXPECT_EQ(subpicture_queue_count(&q), 1);
    EXPECT_EQ(blend_due_subtitle(&q, 1.0, &planes, 4, 4), 1);
    EXPECT_EQ(pic.y(0, 0), 50);
}

TEST_F(SubpictureQueueTest, ACommitAfterTheAbortIsReleasedNotQueued)
{
    QueuedSubtitle* slot = subpicture_wait_for_slot(&q);
    ASSERT_NE(slot, nullptr);
    slot->subtitle.num_rects = 1;
    slot->subtitle.rects = static_cast<AVSubtitleRect**>(av_mallocz(sizeof(AVSubtitleRect*)));
    slot->subtitle.rects[0] = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
    subpicture_queue_abort(&q); // the stream closes while the decoder is busy
    EXPECT_EQ(subpicture_commit(&q), 0);
    EXPECT_EQ(subpicture_queue_count(&q), 0);
}

TEST_F(SubpictureQueueTest, AFullQueueHoldsTheDecoderUntilRoomOrAbort)
{
    for (int i = 0; i < SUBPICTURE_QUEUE_SIZE; ++i)
        ASSERT_EQ(push(&q, i, 0, 100), 1);

    std::atomic<int> result{-2};
    std::thread decoder([&] { result = push(&q, 10.0, 0, 100); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(result, -2) << "must wait while four are queued";
    EXPECT_EQ(expire_subtitles(&q, 0.5), 1);
    decoder.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(subpicture_queue_count(&q), SUBPICTURE_QUEUE_SIZE);

    std::thread blocked([&] { result = push(&q, 11.0, 0, 100); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    subpicture_queue_abort(&q);
    blocked.join();
    EXPECT_EQ(result, -1);
}

// The display's overlay step on a real YV12 overlay (SDL's dummy video driver):
// U and V reach the planes the overlay keeps them in, only when due.
TEST_F(SubpictureQueueTest, BlendsIntoTheRightPlanesOfAYv12Overlay)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Surface* screen = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    SDL_Overlay* overlay = SDL_CreateYUVOverlay(64, 48, SDL_YV12_OVERLAY, screen);
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(SDL_LockYUVOverlay(overlay), 0);
    std::memset(overlay->pixels[0], 100, size_t(overlay->pitches[0]) * 48);
    std::memset(overlay->pixels[1], 160, size_t(overlay->pitches[1]) * 24); // V
    std::memset(overlay->pixels[2], 90, size_t(overlay->pitches[2]) * 24);  // U
    SDL_UnlockYUVOverlay(overlay);

    ASSERT_EQ(push(&q, 1.0, 500, 2000, yuva(255, 200, 50, 220)), 1);
    EXPECT_EQ(blend_due_subtitle_on_overlay(&q, 1.4, overlay), 0);
    EXPECT_EQ(overlay->pixels[0][0], 100);
    EXPECT_EQ(blend_due_subtitle_on_overlay(&q, 1.5, overlay), 1);
    EXPECT_EQ(overlay->pixels[0][0], 200);
    EXPECT_EQ(overlay->pixels[0][overlay->pitches[0] + 1], 200);
    EXPECT_EQ(overlay->pixels[0][2], 100);
    EXPECT_EQ(overlay->pixels[2][0], 50) << "U";
    EXPECT_EQ(overlay->pixels[1][0], 220) << "V";
    EXPECT_EQ(overlay->pixels[2][1], 90);

    SDL_Overlay* iyuv = SDL_CreateYUVOverlay(64, 48, SDL_IYUV_OVERLAY, screen);
    ASSERT_NE(iyuv, nullptr);
    EXPECT_EQ(blend_due_subtitle_on_overlay(&q, 1.5, iyuv), -1);
    SDL_FreeYUVOverlay(iyuv);
    SDL_FreeYUVOverlay(overlay);
    SDL_Quit();
}

} // namespace
