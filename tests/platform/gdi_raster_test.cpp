// Blits, raster operations, the colour/monochrome conversions and icon
// drawing, checked against pixels computed by hand.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/icon.h"

namespace
{

constexpr COLORREF W = 0xFFFFFF;
constexpr COLORREF K = 0x000000;

// A memory context with its own bitmap of the given depth, filled from pixels
// (row-major).
struct Surface {
    CDC dc;
    CBitmap bm;
    Surface(int w, int h, int bpp, const std::vector<COLORREF>& pixels = {})
    {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bm.CreateBitmap(w, h, 1, bpp, nullptr));
        EXPECT_NE(dc.SelectObject(&bm), nullptr);
        for (size_t i = 0; i < pixels.size(); ++i)
            dc.SetPixel(static_cast<int>(i % w), static_cast<int>(i / w), pixels[i]);
    }
    std::vector<COLORREF> Row(int y, int w) const
    {
        std::vector<COLORREF> r;
        for (int x = 0; x < w; ++x)
            r.push_back(dc.GetPixel(x, y));
        return r;
    }
};

struct RopCase {
    const char* what;
    int src_bpp, dst_bpp;
    std::vector<COLORREF> src, dst; // one row of pixels each
    COLORREF src_bk;                // source context's background colour
    COLORREF dst_text, dst_bk;      // destination context's colours
    DWORD rop;
    std::vector<COLORREF> expected;
};

class RasterOps : public ::testing::TestWithParam<RopCase>
{
};

TEST_P(RasterOps, ReproduceHandComputedPixels)
{
    const RopCase& c = GetParam();
    const int w = static_cast<int>(c.dst.size());
    Surface src(w, 1, c.src_bpp, c.src);
    Surface dst(w, 1, c.dst_bpp, c.dst);
    src.dc.SetBkColor(c.src_bk);
    dst.dc.SetTextColor(c.dst_text);
    dst.dc.SetBkColor(c.dst_bk);
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, w, 1, &src.dc, 0, 0, c.rop)) << c.what;
    EXPECT_EQ(dst.Row(0, w), c.expected) << c.what;
}

const COLORREF KEY = RGB(50, 50, 255);
const COLORREF RED = RGB(200, 10, 20);
const COLORREF GRN = RGB(10, 180, 30);

INSTANTIATE_TEST_SUITE_P(
    Table, RasterOps,
    ::testing::Values(
        RopCase{"colour SRCCOPY",
                24,
                24,
                {0x00302010, 0x00FFFFFF},
                {K, 0x00123456},
                W,
                K,
                W,
                SRCCOPY,
                {0x00302010, 0x00FFFFFF}},
        RopCase{"colour SRCAND", 24, 24, {0x00F0F00F}, {0x003C3C3C}, W, K, W, SRCAND, {0x0030300C}},
        RopCase{
            "colour SRCPAINT", 24, 24, {0x00F0000F}, {0x00003C30}, W, K, W, SRCPAINT, {0x00F03C3F}},
        RopCase{"colour SRCINVERT",
                24,
                24,
                {0x00FF00F0},
                {0x000F0FFF},
                W,
                K,
                W,
                SRCINVERT,
                {0x00F00F0F}},
        RopCase{"colour NOTSRCCOPY",
                24,
                24,
                {0x00102030},
                {0x00ABCDEF},
                W,
                K,
                W,
                NOTSRCCOPY,
                {0x00EFDFCF}},
        RopCase{
            "colour SRCERASE", 24, 24, {0x00FFFF00}, {0x00F0F0F0}, W, K, W, SRCERASE, {0x000F0F00}},
        RopCase{"DSTINVERT ignores the source",
                24,
                24,
                {0x00123456},
                {0x00102030},
                W,
                K,
                W,
                DSTINVERT,
                {0x00EFDFCF}},
        RopCase{"BLACKNESS", 24, 24, {W}, {0x00ABCDEF}, W, K, W, BLACKNESS, {K}},
        RopCase{"WHITENESS", 24, 24, {K}, {0x00ABCDEF}, W, K, W, WHITENESS, {W}},
        // Colour to monochrome: 1 exactly where the source equals the source
        // context's background colour (not "near" it).
        RopCase{"colour->mono mask",
                24,
                1,
                {KEY, RED, RGB(50, 50, 254), KEY},
                {K, W, W, K},
                KEY,
                K,
                W,
                SRCCOPY,
                {W, K, K, W}},
        RopCase{"colour->mono SRCAND",
                24,
                1,
                {KEY, KEY, RED, RED},
                {W, K, W, K},
                KEY,
                K,
                W,
                SRCAND,
                {W, K, K, K}},
        RopCase{"colour->mono SRCPAINT",
                24,
                1,
                {KEY, KEY, RED, RED},
                {W, K, W, K},
                KEY,
                K,
                W,
                SRCPAINT,
                {W, W, W, K}},
        // Monochrome to colour: white takes the destination's background
        // colour, black its text colour.
        RopCase{
            "mono->colour SRCCOPY", 1, 24, {W, K}, {GRN, GRN}, W, RED, KEY, SRCCOPY, {KEY, RED}},
        // Mask made into the picture: text white, background black, AND.
        // Key pixels (mask 1) turn black, the others stay.
        RopCase{
            "mask into picture", 1, 24, {W, K, K}, {KEY, RED, GRN}, W, W, K, SRCAND, {K, RED, GRN}},
        // Mask onto the screen with the default colours (text black,
        // background white): mask 1 keeps the screen, mask 0 clears it.
        RopCase{"mask onto screen", 1, 24, {W, K}, {GRN, GRN}, W, K, W, SRCAND, {GRN, K}},
        RopCase{"mono->mono SRCINVERT",
                1,
                1,
                {W, W, K, K},
                {W, K, W, K},
                W,
                K,
                W,
                SRCINVERT,
                {K, W, W, K}}));

// The whole transparent drawing sequence: build the mask, darken the key
// pixels of the picture, AND the mask onto the screen, OR the picture on.
TEST(TransparentDraw, KeyPixelsShowTheScreenOthersThePicture)
{
    Surface picture(3, 1, 24, {KEY, RED, KEY});
    Surface mask(3, 1, 1);
    Surface screen(3, 1, 24, {GRN, GRN, RGB(1, 2, 3)});

    picture.dc.SetBkColor(picture.dc.GetPixel(0, 0));
    ASSERT_TRUE(mask.dc.BitBlt(0, 0, 3, 1, &picture.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mask.Row(0, 3), (std::vector<COLORREF>{W, K, W}));
    picture.dc.SetTextColor(W);
    picture.dc.SetBkColor(K);
    ASSERT_TRUE(picture.dc.BitBlt(0, 0, 3, 1, &mask.dc, 0, 0, SRCAND));
    EXPECT_EQ(picture.Row(0, 3), (std::vector<COLORREF>{K, RED, K}));

    ASSERT_TRUE(screen.dc.BitBlt(0, 0, 3, 1, &mask.dc, 0, 0, SRCAND));
    ASSERT_TRUE(screen.dc.BitBlt(0, 0, 3, 1, &picture.dc, 0, 0, SRCPAINT));
    EXPECT_EQ(screen.Row(0, 3), (std::vector<COLORREF>{GRN, RED, RGB(1, 2, 3)}));
}

TEST(BitBlt, RefusesPatternOperationsAndMissingSource)
{
    Surface dst(2, 1, 24, {RED, RED});
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 1, nullptr, 0, 0, 0x00F00021)); // PATCOPY
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(dst.dc.BitBlt(0, 0, 2, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(dst.Row(0, 2), (std::vector<COLORREF>{K, K}));
    CDC never_created;
    EXPECT_FALSE(never_created.BitBlt(0, 0, 1, 1, &dst.dc, 0, 0, SRCCOPY));
}

TEST(BitBlt, ClipsToBothBitmapsAndHonoursWindowOrigins)
{
    Surface src(2, 2, 24, {1, 2, 3, 4});
    Surface dst(3, 3, 24, std::vector<COLORREF>(9, 9));
    // Partly outside on every side: only the overlapping pixels change.
    ASSERT_TRUE(dst.dc.BitBlt(-1, 2, 3, 3, &src.dc, -1, 0, SRCCOPY));
    EXPECT_EQ(dst.Row(0, 3), (std::vector<COLORREF>{9, 9, 9}));
    EXPECT_EQ(dst.Row(2, 3), (std::vector<COLORREF>{1, 2, 9}));

    // Logical (10, 20) is device (0, 0) of the destination.
    Surface dst2(2, 2, 24, std::vector<COLORREF>(4, 9));
    dst2.dc.SetWindowOrg(10, 20);
    ASSERT_TRUE(dst2.dc.BitBlt(11, 20, 1, 2, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst2.dc.GetPixel(11, 21), 3u);
    EXPECT_EQ(dst2.dc.GetPixel(10, 20), 9u);
    EXPECT_EQ(dst2.dc.GetPixel(0, 0), CLR_INVALID);
    CRect box;
    EXPECT_EQ(dst2.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(10, 20, 12, 22));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap)
{
    Surface s(4, 1, 24, {1, 2, 3, 4});
    ASSERT_TRUE(s.dc.BitBlt(1, 0, 3, 1, &s.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(s.Row(0, 4), (std::vector<COLORREF>{1, 1, 2, 3}));
}

TEST(FocusRect, InvertsAlternateFramePixelsAndSecondDrawRestores)
{
    Surface s(6, 5, 24, std::vector<COLORREF>(30, RGB(10, 20, 30)));
    const std::vector<COLORREF> before = s.bm.Pixels();
    s.dc.DrawFocusRect(CRect(0, 0, 6, 5));
    int inverted = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool frame = x == 0 || y == 0 || x == 5 || y == 4;
            const COLORREF p = s.dc.GetPixel(x, y);
            if (p != RGB(10, 20, 30)) {
                ++inverted;
                EXPECT_TRUE(frame) << x << "," << y;
                EXPECT_EQ(p, RGB(245, 235, 225));
                EXPECT_EQ((x + y) % 2, 0);
            }
        }
    EXPECT_EQ(inverted, 9); // 18 frame pixels, every other one
    s.dc.DrawFocusRect(CRect(0, 0, 6, 5));
    EXPECT_EQ(s.bm.Pixels(), before);
    // Degenerate frames: one row, one pixel; still self-undoing.
    s.dc.DrawFocusRect(CRect(1, 2, 5, 3));
    s.dc.DrawFocusRect(CRect(2, 2, 3, 3));
    s.dc.DrawFocusRect(CRect(2, 2, 3, 3));
    s.dc.DrawFocusRect(CRect(1, 2, 5, 3));
    EXPECT_EQ(s.bm.Pixels(), before);
}

TEST(FillSolidRect, FillsClippedAndLeavesBackgroundColourSet)
{
    Surface s(3, 2, 24, std::vector<COLORREF>(6, K));
    s.dc.FillSolidRect(CRect(2, -5, 10, 1), RED);
    EXPECT_EQ(s.Row(0, 3), (std::vector<COLORREF>{K, K, RED}));
    EXPECT_EQ(s.Row(1, 3), (std::vector<COLORREF>{K, K, K}));
    EXPECT_EQ(s.dc.GetBkColor(), RED);
    Surface m(2, 1, 1);
    m.dc.FillSolidRect(0, 0, 1, 1, RGB(200, 200, 200));
    m.dc.FillSolidRect(1, 0, 1, 1, RGB(60, 60, 60));
    EXPECT_EQ(m.Row(0, 2), (std::vector<COLORREF>{W, K}));
}

TEST(Contexts, SelectionAndCompatibleFormats)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // A fresh memory context holds a 1 x 1 monochrome bitmap, so a bitmap
    // made compatible with it is monochrome; with the screen, colour.
    CBitmap mono, colour;
    ASSERT_TRUE(mono.CreateCompatibleBitmap(&dc, 4, 4));
    ASSERT_TRUE(colour.CreateCompatibleBitmap(nullptr, 4, 4));
    EXPECT_TRUE(mono.IsMonochrome());
    EXPECT_FALSE(colour.IsMonochrome());
    BITMAP info;
    EXPECT_EQ(colour.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 4);

    CBitmap* original = dc.SelectObject(&colour);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->Width(), 1);
    // A bitmap can be selected into one context only, and is not deleted
    // while selected.
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(&dc));
    EXPECT_EQ(other.SelectObject(&colour), nullptr);
    EXPECT_FALSE(colour.DeleteObject());
    EXPECT_EQ(dc.SelectObject(original), &colour);
    EXPECT_TRUE(colour.DeleteObject());
    EXPECT_EQ(colour.GetSafeHandle(), nullptr);
    EXPECT_EQ(dc.SelectObject(&colour), nullptr); // empty bitmaps are refused

    // A bitmap destroyed while selected leaves the context on its default.
    {
        CBitmap temp;
        ASSERT_TRUE(temp.CreateBitmap(2, 2, 1, 32, nullptr));
        dc.SelectObject(&temp);
    }
    EXPECT_EQ(dc.GetCurrentBitmap(), original);
    EXPECT_EQ(dc.GetPixel(0, 0), K);
}

TEST(CreateBitmap, PackedRowsAndBadArguments)
{
    // Two rows of 3 one-bit pixels, each row padded to 16 bits.
    const uint8_t mono_bits[] = {0xA0, 0x00, 0x40, 0x00};
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap m;
    ASSERT_TRUE(m.CreateBitmap(3, 2, 1, 1, mono_bits));
    EXPECT_EQ(m.Pixels(), (std::vector<COLORREF>{W, K, W, K, W, K}));
    // 24 bits: blue, green, red per pixel; one pixel plus one pad byte a row.
    const uint8_t colour_bits[] = {0x30, 0x20, 0x10, 0x00, 0x03, 0x02, 0x01, 0x00};
    CBitmap c;
    ASSERT_TRUE(c.CreateBitmap(1, 2, 1, 24, colour_bits));
    EXPECT_EQ(c.Pixels(), (std::vector<COLORREF>{RGB(0x10, 0x20, 0x30), RGB(1, 2, 3)}));
    CBitmap bad;
    EXPECT_FALSE(bad.CreateBitmap(0, 5, 1, 1, nullptr));
    EXPECT_FALSE(bad.CreateBitmap(5, 5, 2, 1, nullptr));
    EXPECT_FALSE(bad.CreateBitmap(5, 5, 1, 8, nullptr));
    EXPECT_FALSE(bad.CreateBitmap(40000, 5, 1, 1, nullptr));
}

TEST(CopyToXrgb32, GivesOpaqueRgbWords)
{
    CBitmap b;
    ASSERT_TRUE(b.CreateBitmap(2, 1, 1, 32, nullptr));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&b);
    dc.SetPixel(1, 0, RGB(0x11, 0x22, 0x33));
    uint32_t out[3] = {0, 0, 0xDEADBEEF};
    b.CopyToXrgb32(reinterpret_cast<uint8_t*>(out), 2, 1, 8);
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], 0xFF112233u);
    EXPECT_EQ(out[2], 0xDEADBEEFu);
}

// A part of the picture from a source origin (what a paint of the dirty
// rectangle copies); never anything from outside the picture.
TEST(CopyToXrgb32, CopiesThePartFromTheSourceOrigin)
{
    CBitmap b;
    ASSERT_TRUE(b.CreateBitmap(3, 2, 1, 32, nullptr));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&b);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            dc.SetPixel(x, y, RGB(x, y, 7));
    struct Case {
        int src_x, src_y, width, height;
        std::vector<uint32_t> want; // 2 x 2 destination, 0 where nothing was written
    } cases[] = {
        {1, 0, 2, 2, {0xFF010007u, 0xFF020007u, 0xFF010107u, 0xFF020107u}},
        {2, 1, 2, 2, {0xFF020107u, 0, 0, 0}}, // only what the picture has
        {0, 1, 2, 1, {0xFF000107u, 0xFF010107u, 0, 0}},
        {3, 0, 2, 2, {0, 0, 0, 0}}, // right of the picture
        {-1, 0, 2, 2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out(4, 0);
        b.CopyToXrgb32(reinterpret_cast<uint8_t*>(out.data()), c.width, c.height, 8, c.src_x,
                       c.src_y);
        EXPECT_EQ(out, c.want) << c.src_x << "," << c.src_y;
    }
}

// A 2 x 2 icon drawn into a 4 x 3 colour surface at several positions (a
// window origin moves it too); pixels outside the surface are left out.
struct IconCase {
    const char* what;
    int x, y;
    CPoint origin;
    std::vector<COLORREF> expected; // the surface, row-major
};

class DrawIcon : public ::testing::TestWithParam<IconCase>
{
};

constexpr COLORREF R = 0x0000FF, G = 0x00FF00, B = 0xFF0000, Y = 0x00FFFF, Z = 0x808080;

TEST_P(DrawIcon, PutsTheIconPixelsAtThePoint)
{
    const IconCase& c = GetParam();
    IconPicture icon{2, 2, {R, G, B, Y}};
    Surface s(4, 3, 32, std::vector<COLORREF>(12, Z));
    s.dc.SetWindowOrg(c.origin);
    EXPECT_TRUE(s.dc.DrawIcon(c.x, c.y, IconHandle(&icon))) << c.what;
    s.dc.SetWindowOrg(0, 0);
    std::vector<COLORREF> got;
    for (int y = 0; y < 3; ++y)
        for (COLORREF p : s.Row(y, 4))
            got.push_back(p);
    EXPECT_EQ(got, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, DrawIcon,
    ::testing::Values(
        IconCase{"top left", 0, 0, {0, 0}, {R, G, Z, Z, B, Y, Z, Z, Z, Z, Z, Z}},
        IconCase{"centred as the minimised dialog draws it",
                 1,
                 1,
                 {0, 0},
                 {Z, Z, Z, Z, Z, R, G, Z, Z, B, Y, Z}},
        IconCase{"clipped at the bottom right", 3, 2, {0, 0}, {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, R}},
        IconCase{"clipped at the top left", -1, -1, {0, 0}, {Y, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z}},
        IconCase{
            "moved by the window origin", 3, 0, {2, 0}, {Z, R, G, Z, Z, B, Y, Z, Z, Z, Z, Z}}));

TEST(DrawIconOn, MonochromeTakesTheNearerOfBlackAndWhiteAndANullIconIsRefused)
{
    IconPicture icon{2, 1, {RGB(250, 240, 230), RGB(20, 30, 10)}};
    Surface s(2, 1, 1, {K, W});
    EXPECT_TRUE(s.dc.DrawIcon(0, 0, IconHandle(&icon)));
    EXPECT_EQ(s.Row(0, 2), (std::vector<COLORREF>{W, K}));
    EXPECT_FALSE(s.dc.DrawIcon(0, 0, nullptr));
    CDC not_created;
    EXPECT_FALSE(not_created.DrawIcon(0, 0, IconHandle(&icon)));
}

} // namespace
