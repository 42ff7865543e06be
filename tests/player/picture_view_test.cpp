// The digital zoom (which part of the picture fills its place) and the caption
// laid over the picture, as pure arithmetic on plain records and a surface in
// memory.
#include "picture_caption.h"
#include "picture_zoom.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

namespace
{

// The source pixel under a point of the picture's place (fractions), as the
// display would show it through the rectangle.
void source_under(const SourceRect& r, double px, double py, double* sx, double* sy)
{
    *sx = r.x + px * r.w;
    *sy = r.y + py * r.h;
}

TEST(PictureZoom, WholePictureAtOneTimes)
{
    const PictureZoom zoom;
    EXPECT_FALSE(picture_zoom_active(zoom));
    const SourceRect r = picture_zoom_source_rect(zoom, 1920, 1080);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 1920);
    EXPECT_EQ(r.h, 1080);
}

// Zooming about a point keeps the source pixel under the pointer where it
// was, wherever the pointer is (as long as the part stays inside the picture).
TEST(PictureZoom, PointUnderThePointerStaysPut)
{
    struct Case {
        const char* what;
        int notches;
        double px, py;
    };
    const Case cases[] = {
        {"the middle, 2x", 4, 0.5, 0.5},
        {"left of middle, 2x", 4, 0.3, 0.6},
        {"a plate low right, 4x", 8, 0.7, 0.8},
        {"8x at a third", 12, 0.33, 0.33},
        {"one notch", 1, 0.4, 0.45},
    };
    for (const Case& c : cases) {
        PictureZoom zoom;
        double before_x = 0, before_y = 0;
        source_under(picture_zoom_source_rect(zoom, 1920, 1080), c.px, c.py, &before_x, &before_y);
        picture_zoom_about(&zoom, c.notches, c.px, c.py);
        const SourceRect r = picture_zoom_source_rect(zoom, 1920, 1080);
        double after_x = 0, after_y = 0;
        source_under(r, c.px, c.py, &after_x, &after_y);
        EXPECT_NEAR(after_x, before_x, 2.5) << c.what;
        EXPECT_NEAR(after_y, before_y, 2.5) << c.what;
        EXPECT_NEAR(double(r.w), 1920 / std::pow(PICTURE_ZOOM_NOTCH, c.notches), 2.0) << c.what;
    }
}

TEST(PictureZoom, HeldBetweenOneAndEightTimes)
{
    PictureZoom zoom;
    picture_zoom_about(&zoom, 40, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(zoom.scale, PICTURE_ZOOM_MAX);
    const SourceRect r = picture_zoom_source_rect(zoom, 1920, 1080);
    EXPECT_EQ(r.w, 240);
    EXPECT_EQ(r.h, 134); // 135 to the even below
    // Out again by as many notches as went in comes back to the whole picture.
    picture_zoom_about(&zoom, -12, 0.2, 0.9);
    EXPECT_FALSE(picture_zoom_active(zoom));
    EXPECT_EQ(picture_zoom_source_rect(zoom, 1920, 1080).w, 1920);
    picture_zoom_about(&zoom, -5, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(zoom.scale, 1.0);
    EXPECT_DOUBLE_EQ(zoom.left, 0.0);
}

// At a corner the part cannot keep the point under the pointer without
// leaving the picture: it stays inside.
TEST(PictureZoom, PartStaysInsideThePicture)
{
    PictureZoom zoom;
    picture_zoom_about(&zoom, 8, 1.0, 1.0); // 4x at the bottom right corner
    SourceRect r = picture_zoom_source_rect(zoom, 640, 480);
    EXPECT_EQ(r.x + r.w, 640);
    EXPECT_EQ(r.y + r.h, 480);
    // Drags far past every edge.
    picture_zoom_pan(&zoom, 10.0, 10.0); // to the right and down: shows the top left
    r = picture_zoom_source_rect(zoom, 640, 480);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    picture_zoom_pan(&zoom, -10.0, -10.0);
    r = picture_zoom_source_rect(zoom, 640, 480);
    EXPECT_EQ(r.x + r.w, 640);
    EXPECT_EQ(r.y + r.h, 480);
}

// A drag moves the picture with the pointer: a drag of a quarter of the place
// to the right shows a quarter of the part further left.
TEST(PictureZoom, PanFollowsTheDrag)
{
    PictureZoom zoom;
    picture_zoom_about(&zoom, 4, 0.5, 0.5); // 2x in the middle: x 160 of 640
    const SourceRect before = picture_zoom_source_rect(zoom, 640, 480);
    EXPECT_EQ(before.x, 160);
    EXPECT_EQ(before.y, 120);
    picture_zoom_pan(&zoom, 0.25, -0.25);
    const SourceRect after = picture_zoom_source_rect(zoom, 640, 480);
    EXPECT_EQ(after.x, 160 - 80);
    EXPECT_EQ(after.y, 120 + 60);
    EXPECT_EQ(after.w, before.w);
}

// The chroma planes hold one sample per two pixels: every crop starts and
// spans an even number of pixels, also for odd picture sizes.
TEST(PictureZoom, CropIsEvenForTheChromaPlanes)
{
    const int sizes[][2] = {{1920, 1080}, {1281, 721}, {321, 241}, {2, 2}};
    for (const auto& size : sizes) {
        for (int notches = 1; notches <= 12; ++notches) {
            PictureZoom zoom;
            picture_zoom_about(&zoom, notches, 0.37, 0.61);
            const SourceRect r = picture_zoom_source_rect(zoom, size[0], size[1]);
            EXPECT_EQ(r.x % 2, 0);
            EXPECT_EQ(r.y % 2, 0);
            EXPECT_EQ(r.w % 2, 0);
            EXPECT_EQ(r.h % 2, 0);
            EXPECT_GE(r.w, 2);
            EXPECT_LE(r.x + r.w, size[0]);
            EXPECT_LE(r.y + r.h, size[1]);
        }
    }
}

// ---- the caption ----------------------------------------------------------

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

class PictureCaption : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The display path's surface: 32-bit words 0x00RRGGBB.
        surface.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, 200, 100, 32, 0x00ff0000, 0x0000ff00,
                                           0x000000ff, 0));
        ASSERT_TRUE(surface);
        SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 200, 100, 50));
    }
    void TearDown() override { picture_caption_set(nullptr); }
    uint32_t at(int x, int y) const
    {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
};

// An opaque white pixel replaces the picture's, a half-transparent black one
// halves it, a clear one leaves it; the caption sits in the bottom-left corner
// of the picture's place, a margin in.
TEST_F(PictureCaption, BlendsIntoTheCornerOfThePicture)
{
    auto image = std::make_shared<CaptionImage>();
    image->width = 3;
    image->height = 1;
    image->pixels = {0xffffffff, 0x80000000, 0x00000000};
    picture_caption_set(image);
    const SDL_Rect picture{10, 10, 160, 80};
    blend_picture_caption(surface.get(), picture);
    const int margin = 4; // a fortieth of 80 is less than the least margin
    const int x = 10 + margin, y = 10 + 80 - margin - 1;
    EXPECT_EQ(at(x, y), 0x00ffffffu);
    EXPECT_EQ(at(x + 1, y), (uint32_t(100) << 16) | (50u << 8) | 25u); // 127/255 of it
    EXPECT_EQ(at(x + 2, y), 0x00c86432u);
    EXPECT_EQ(at(x - 1, y), 0x00c86432u);
    EXPECT_EQ(at(x, y - 1), 0x00c86432u);
}

// A caption larger than the picture's place is cut at its edges, never drawn
// beside the picture or outside the surface.
TEST_F(PictureCaption, ClippedToThePicture)
{
    auto image = std::make_shared<CaptionImage>();
    image->width = 500;
    image->height = 300;
    image->pixels.assign(size_t(500) * 300, 0xffffffff);
    picture_caption_set(image);
    const SDL_Rect picture{20, 10, 100, 60};
    blend_picture_caption(surface.get(), picture);
    EXPECT_EQ(at(20 + 4, 10), 0x00ffffffu);
    EXPECT_EQ(at(119, 69 - 4), 0x00ffffffu);
    EXPECT_EQ(at(120, 40), 0x00c86432u);
    EXPECT_EQ(at(19, 40), 0x00c86432u);
    EXPECT_EQ(at(60, 70), 0x00c86432u);
    EXPECT_EQ(at(60, 9), 0x00c86432u);
}

TEST_F(PictureCaption, NothingWithoutACaption)
{
    picture_caption_set(nullptr);
    blend_picture_caption(surface.get(), SDL_Rect{0, 0, 200, 100});
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(at(x, y), 0x00c86432u);
}

} // namespace
