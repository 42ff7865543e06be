// Palette conversion and blending of bitmap subtitles into YUV 4:2:0 planes,
// against values worked out by hand from the blending rules.
#include "subtitle_convert.h"
#include "subtitle_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

constexpr uint8_t bg_y = 100, bg_u = 90, bg_v = 160;
constexpr uint32_t clear_entry = yuva(0, 16, 128, 128);

TEST(SubtitlePalette, ConvertsRgbaToBt601YuvaKeepingAlpha)
{
    struct Case {
        const char* name;
        uint32_t rgba, yuva;
    } cases[] = {
        {"opaque white", 0xffffffffu, 0xffeb8080u},  // Y 235, U = V = 128
        {"opaque black", 0xff000000u, 0xff108080u},  // Y 16
        {"half red", 0x80ff0000u, 0x80515af0u},      // 81, 90, 240
        {"clear green", 0x0000ff00u, 0x00903622u},   // 144, 54, 34
        {"opaque blue", 0xff0000ffu, 0xff29f06eu},   // 41, 240, 110
        {"quarter grey", 0x40808080u, 0x407e8080u},  // 126, 128, 128
        {"opaque yellow", 0xffffff00u, 0xffd21092u}, // 210, 16, 146
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgba_to_yuva(c.rgba), c.yuva);
    }
}

TEST(SubtitlePalette, ConvertsEveryBitmapRectangleOnceAndLeavesTextAlone)
{
    TestRect a(0, 0, 2, 2, {0xffffffffu, 0xff000000u});
    TestRect b(4, 4, 2, 2, {0x80ff0000u});
    TestRect text(0, 0, 2, 2, {0xffffffffu});
    text.rect.type = SUBTITLE_TEXT;
    AVSubtitleRect* rects[] = {&a.rect, &b.rect, &text.rect};
    AVSubtitle sub{};
    sub.num_rects = 3;
    sub.rects = rects;
    convert_subtitle_palettes(&sub);
    auto entry = [](const TestRect& r, int i) {
        return reinterpret_cast<uint32_t*>(r.rect.data[1])[i];
    };
    EXPECT_EQ(entry(a, 0), 0xffeb8080u);
    EXPECT_EQ(entry(a, 1), 0xff108080u);
    EXPECT_EQ(entry(b, 0), 0x80515af0u);
    EXPECT_EQ(entry(text, 0), 0xffffffffu);
}

// A 2 x 2 rectangle on an aligned block: every pixel and the one chroma sample
// take the palette entry at its alpha.
TEST(SubtitleBlend, AlignedBlockReproducesHandComputedValues)
{
    struct Case {
        const char* name;
        uint32_t entry;
        int y, u, v;
    } cases[] = {
        {"transparent leaves the picture", yuva(0, 235, 50, 200), bg_y, bg_u, bg_v},
        {"opaque replaces, chroma is the average", yuva(255, 235, 50, 200), 235, 50, 200},
        // (235*128 + 100*127)/255; A = 512>>2 = 128: (200*128 + 4*90*127)/1020
        {"alpha 128", yuva(128, 235, 50, 200), 167, 69, 180},
        // (235*64 + 100*191)/255; A = 64: (200*64 + 4*90*191)/1020
        {"alpha 64", yuva(64, 235, 50, 200), 133, 79, 170},
        {"opaque black", yuva(255, 16, 128, 128), 16, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPicture pic(8, 8, bg_y, bg_u, bg_v);
        TestRect r(2, 2, 2, 2, {clear_entry, c.entry});
        const YuvPlanes planes = pic.planes();
        blend_subtitle_rect(&planes, &r.rect, pic.width, pic.height);
        for (int j = 2; j < 4; ++j)
            for (int i = 2; i < 4; ++i)
                EXPECT_EQ(pic.y(i, j), c.y) << i << "," << j;
        EXPECT_EQ(pic.u(1, 1), c.u);
        EXPECT_EQ(pic.v(1, 1), c.v);
        EXPECT_EQ(pic.y(1, 2), bg_y);
        EXPECT_EQ(pic.y(4, 3), bg_y);
        EXPECT_EQ(pic.u(0, 1), bg_u);
        EXPECT_EQ(pic.v(2, 1), bg_v);
    }
}

TEST(SubtitleBlend, MixedBlockAveragesColoursAndAlphas)
{
    TestPicture pic(8, 8, bg_y, bg_u, bg_v);
    TestRect r(2, 2, 2, 2, {clear_entry, yuva(255, 235, 50, 200), yuva(0, 200, 128, 128)});
    r.set(0, 1, 2);
    r.set(1, 1, 2);
    const YuvPlanes planes = pic.planes();
    blend_subtitle_rect(&planes, &r.rect, pic.width, pic.height);
    EXPECT_EQ(pic.y(2, 2), 235);
    EXPECT_EQ(pic.y(3, 3), bg_y);
    // a_sum 510, A 127; u_sum 356, v_sum 656.
    EXPECT_EQ(pic.u(1, 1), 89);
    EXPECT_EQ(pic.v(1, 1), 161);
}

// Expected chroma after blending one opaque entry (U 50, V 200) into a
// background of (90, 160) when n pixels of the block are covered.
int opaque_u(int n)
{
    return n == 0 ? bg_u : n == 1 ? 80 : n == 2 ? 70 : 50;
}
int opaque_v(int n)
{
    return n == 0 ? bg_v : n == 1 ? 169 : n == 2 ? 179 : 200;
}

// Odd origins and sizes share chroma samples with pixels outside the rectangle:
// n is counted per block and only a quarter of a lone pixel's alpha reaches it.
TEST(SubtitleBlend, OddEdgesBlendPartialChromaBlocks)
{
    struct Case {
        const char* name;
        int x, y, w, h;
    } cases[] = {
        {"odd origin, odd size", 3, 3, 3, 3},
        {"even origin, odd height", 2, 2, 2, 3},
        {"odd origin, even size", 1, 3, 4, 2},
        {"single pixel", 5, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPicture pic(10, 10, bg_y, bg_u, bg_v);
        TestRect r(c.x, c.y, c.w, c.h, {clear_entry, yuva(255, 235, 50, 200)});
        const YuvPlanes planes = pic.planes();
        blend_subtitle_rect(&planes, &r.rect, pic.width, pic.height);
        auto covered = [&](int px, int py) {
            return px >= c.x && px < c.x + c.w && py >= c.y && py < c.y + c.h;
        };
        for (int py = 0; py < 10; ++py)
            for (int px = 0; px < 10; ++px)
                ASSERT_EQ(pic.y(px, py), covered(px, py) ? 235 : bg_y) << px << "," << py;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col) {
                const int n = covered(2 * col, 2 * row) + covered(2 * col + 1, 2 * row) +
                              covered(2 * col, 2 * row + 1) + covered(2 * col + 1, 2 * row + 1);
                ASSERT_EQ(pic.u(col, row), opaque_u(n)) << col << "," << row;
                ASSERT_EQ(pic.v(col, row), opaque_v(n)) << col << "," << row;
            }
    }
}

// Clipping: the size is limited to the picture first, then the origin is moved so
// the rectangle lies inside; the bitmap is always read from its top-left corner
// (its first column is black here, the rest white).
TEST(SubtitleBlend, ClipsToThePictureAndReadsTheBitmapFromItsCorner)
{
    struct Case {
        const char* name;
        int x, y, w, h;     // as the stream gives it
        int cx, cy, cw, ch; // where it must land
    } cases[] = {
        {"inside", 2, 1, 4, 3, 2, 1, 4, 3},
        {"larger than the picture", -3, -2, 14, 12, 0, 0, 10, 8},
        {"past the right and bottom edges", 8, 6, 4, 3, 6, 5, 4, 3},
        {"negative origin", -2, 3, 4, 2, 0, 3, 4, 2},
        {"wider only", 1, 2, 20, 2, 0, 2, 10, 2},
        {"empty", 2, 2, 0, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPicture pic(10, 8, bg_y, bg_u, bg_v);
        TestRect r(c.x, c.y, c.w, c.h,
                   {clear_entry, yuva(255, 235, 128, 128), yuva(255, 16, 128, 128)});
        for (int j = 0; j < c.h; ++j)
            r.set(0, j, 2);
        const YuvPlanes planes = pic.planes();
        blend_subtitle_rect(&planes, &r.rect, pic.width, pic.height);
        for (int py = 0; py < 8; ++py)
            for (int px = 0; px < 10; ++px) {
                const bool in = px >= c.cx && px < c.cx + c.cw && py >= c.cy && py < c.cy + c.ch;
                const int want = !in ? bg_y : px == c.cx ? 16 : 235;
                ASSERT_EQ(pic.y(px, py), want) << px << "," << py;
            }
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 5; ++col) {
                const bool meets = c.cw > 0 && 2 * col + 1 >= c.cx && 2 * col < c.cx + c.cw &&
                                   2 * row + 1 >= c.cy && 2 * row < c.cy + c.ch;
                if (!meets) {
                    ASSERT_EQ(pic.u(col, row), bg_u) << col << "," << row;
                }
            }
    }
}

TEST(SubtitleBlend, UnusableRectanglesLeaveThePictureAlone)
{
    struct Case {
        const char* name;
        void (*spoil)(TestRect&);
    } cases[] = {
        {"index past the palette", [](TestRect& r) { r.set(0, 0, 7), r.set(1, 1, 200); }},
        {"text rectangle", [](TestRect& r) { r.rect.type = SUBTITLE_TEXT; }},
        {"no palette", [](TestRect& r) { r.rect.nb_colors = 0; }},
        {"no bitmap", [](TestRect& r) { av_freep(&r.rect.data[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPicture pic(8, 8, bg_y, bg_u, bg_v);
        TestRect r(0, 0, 2, 2, {clear_entry, yuva(255, 235, 50, 200)}, 9);
        c.spoil(r);
        const YuvPlanes planes = pic.planes();
        blend_subtitle_rect(&planes, &r.rect, pic.width, pic.height);
        EXPECT_EQ(pic.y(0, 0), bg_y);
        EXPECT_EQ(pic.y(1, 1), bg_y);
        EXPECT_EQ(pic.u(0, 0), bg_u);
        EXPECT_EQ(pic.v(0, 0), bg_v);
    }
}

// An odd-sized picture has chroma planes rounded up; a rectangle in its bottom
// right corner blends the last chroma samples (n = 1 each) and no further.
TEST(SubtitleBlend, OddPictureSizeStaysInsideItsPlanes)
{
    TestPicture pic(7, 5, bg_y, bg_u, bg_v);
    TestRect a(5, 3, 2, 2, {clear_entry, yuva(255, 235, 50, 200)});
    TestRect b(0, 0, 1, 1, {clear_entry, yuva(255, 16, 50, 200)});
    AVSubtitleRect* rects[] = {&a.rect, &b.rect};
    AVSubtitle sub{};
    sub.num_rects = 2;
    sub.rects = rects;
    const YuvPlanes planes = pic.planes();
    EXPECT_EQ(blend_subtitle(&planes, &sub, pic.width, pic.height), 2);
    EXPECT_EQ(pic.y(6, 4), 235);
    EXPECT_EQ(pic.y(0, 0), 16);
    for (auto [col, row] : {std::pair{2, 1}, {3, 1}, {2, 2}, {3, 2}, {0, 0}}) {
        EXPECT_EQ(pic.u(col, row), 80) << col << "," << row;
        EXPECT_EQ(pic.v(col, row), 169) << col << "," << row;
    }
    EXPECT_EQ(pic.u(1, 1), bg_u);
}

} // namespace
