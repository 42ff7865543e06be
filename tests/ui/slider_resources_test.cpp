// The seek bar's bitmap resources: the committed files are exactly what the
// generator makes, and load to the sizes and colours the bar is built on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/resources.h"
#include "tools/make_slider_bitmaps.h"

namespace
{

std::vector<uint8_t> read_all(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f),
                                std::istreambuf_iterator<char>());
}

TEST(SliderResources, CommittedFilesMatchTheGeneratorAndLoad)
{
    SetResourceDirectory(WAYLOOM_SOURCE_DIR "/ui/res");
    for (const SliderBitmapRecipe& rc : slider_bitmap_recipes()) {
        const std::string path = BitmapResourcePath(rc.id);
        EXPECT_EQ(read_all(path), encode_slider_bitmap(rc)) << path;
        CBitmap bm;
        ASSERT_TRUE(bm.LoadBitmap(rc.id)) << rc.id;
        BITMAP info;
        bm.GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, rc.width);
        EXPECT_EQ(info.bmHeight, rc.height);
        EXPECT_FALSE(bm.IsMonochrome());
    }
    struct Spot {
        UINT id;
        int x, y;
        COLORREF colour;
    };
    const Spot spots[] = {
        {146, 0, 0, RGB(50, 50, 50)},    {146, 619, 15, RGB(50, 50, 50)},
        {147, 300, 5, RGB(50, 50, 50)},  {147, 0, 6, RGB(50, 50, 210)},
        {147, 619, 9, RGB(50, 50, 210)}, {147, 10, 10, RGB(50, 50, 50)},
        {148, 9, 9, RGB(50, 50, 255)},   {149, 0, 0, RGB(211, 211, 211)},
        {141, 163, 54, RGB(50, 50, 50)},
    };
    for (const Spot& s : spots) {
        CBitmap bm;
        ASSERT_TRUE(bm.LoadBitmap(s.id));
        EXPECT_EQ(bm.Pixels()[static_cast<size_t>(s.y) * bm.Width() + s.x], s.colour)
            << s.id << " at " << s.x << "," << s.y;
    }
    SetResourceDirectory("");
}

// The build puts the same files beside the program, where it looks by default.
TEST(SliderResources, BuildTreeCopyBesideTheProgram)
{
    for (const SliderBitmapRecipe& rc : slider_bitmap_recipes()) {
        const std::string path =
            std::string(WAYLOOM_BUILD_RES_DIR) + "/" + std::to_string(rc.id) + ".bmp";
        EXPECT_EQ(read_all(path), encode_slider_bitmap(rc)) << path;
    }
}

} // namespace
