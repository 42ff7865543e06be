/*
 * Keeps a picture as one COLORREF per pixel whatever its nominal depth, so packed rows exist only
 * at the edges, where CreateBitmap unpacks them and CopyToXrgb32 writes 32-bit words. The creating
 * methods go through Allocate, which sets size, depth and a black buffer together. The
 * selected_into_ link, which CDC maintains, blocks replacing or freeing the pixels while a context
 * draws on them.
 */
#include "platform/gdi/bitmap.h"

#include <cstring>
#include <vector>

#include "platform/gdi/bmp_file.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/resources.h"

namespace
{
constexpr int kMaxSide = 32768;
}

CBitmap::~CBitmap()
{
    if (selected_into_)
        selected_into_->ForgetBitmap(this);
}

bool CBitmap::Allocate(int width, int height, int bits_pixel)
{
    // These tests come before any member changes, so a refused call leaves the earlier picture
    // whole.
    if (selected_into_ || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    if (bits_pixel != 1 && bits_pixel != 24 && bits_pixel != 32)
        return false;
    width_ = width;
    height_ = height;
    bits_pixel_ = bits_pixel;
    pixels_.assign(static_cast<size_t>(width) * height, 0);
    return true;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                           const void* bits)
{
    if (planes != 1 || !Allocate(width, height, static_cast<int>(bits_per_pixel)))
        return FALSE;
    if (!bits)
        return TRUE;
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    // Source rows are padded to 16 bits: 3 pixels at 24 bits are 72 bits, (72 + 15) / 16 = 5
    // words, so 10 bytes.
    const size_t row_bytes = ((static_cast<size_t>(width) * bits_per_pixel + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + row_bytes * y;
        COLORREF* dst = pixels_.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (bits_per_pixel == 1) {
                // Pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
                dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0x000000;
            } else {
                const uint8_t* p = row + static_cast<size_t>(x) * (bits_per_pixel / 8);
                dst[x] = RGB(p[2], p[1], p[0]);
            }
        }
    }
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    int bpp = 32;
    if (dc && dc->GetCurrentBitmap())
        bpp = dc->GetCurrentBitmap()->BitsPixel() == 1 ? 1 : 32;
    return Allocate(width, height, bpp) ? TRUE : FALSE;
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return LoadBitmapFile(BitmapResourcePath(id).c_str());
}

BOOL CBitmap::LoadBitmapFile(const char* path)
{
    if (selected_into_ || !path)
        return FALSE;
    BmpImage img;
    std::string error;
    if (bmp_read_file(path, &img, &error) != 0)
        return FALSE;
    // Decoding went into a local image, so a bad file leaves the current picture alone. Files of 4
    // and 8 bits also become 24-bit bitmaps here.
    if (!Allocate(img.width, img.height, img.monochrome ? 1 : 24))
        return FALSE;
    pixels_ = std::move(img.pixels);
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    if (selected_into_ || pixels_.empty())
        return FALSE;
    // Clearing alone would keep the capacity; the size fields go to zero with the pixels, so an
    // empty bitmap reports no area.
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = bits_pixel_ = 0;
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    if (!bm || pixels_.empty())
        return 0;
    *bm = BITMAP{};
    bm->bmWidth = width_;
    bm->bmHeight = height_;
    // This is the width of a packed row, not of the buffer in memory: 5 pixels at 24 bits give 16
    // bytes.
    bm->bmWidthBytes =
        static_cast<LONG>(((static_cast<size_t>(width_) * bits_pixel_ + 15) / 16) * 2);
    bm->bmPlanes = 1;
    bm->bmBitsPixel = static_cast<WORD>(bits_pixel_);
    return static_cast<int>(sizeof(BITMAP));
}

void CBitmap::CopyToXrgb32(uint8_t* dst, int dst_width, int dst_height, int stride_bytes) const
{
    CopyToXrgb32(dst, dst_width, dst_height, stride_bytes, 0, 0);
}

void CBitmap::CopyToXrgb32(uint8_t* dst, int dst_width, int dst_height, int stride_bytes, int src_x,
                           int src_y) const
{
    // An empty bitmap has width 0, so it also returns here.
    if (!dst || src_x < 0 || src_y < 0 || src_x >= width_ || src_y >= height_)
        return;
    const int w = dst_width < width_ - src_x ? dst_width : width_ - src_x;
    const int h = dst_height < height_ - src_y ? dst_height : height_ - src_y;
    if (w <= 0 || h <= 0)
        return;
    // A row at a time: the window's paint converts the whole client area,
    // and one copy per pixel is what a checked build pays most for.
    std::vector<uint32_t> words(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const COLORREF* src = pixels_.data() + static_cast<size_t>(src_y + y) * width_ + src_x;
        for (int x = 0; x < w; ++x) {
            const COLORREF c = src[x];
            // Red and blue change places: COLORREF 0x0000FF, pure red, becomes 0xFFFF0000.
            words[static_cast<size_t>(x)] =
                0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
                (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
        }
        std::memcpy(dst + static_cast<ptrdiff_t>(stride_bytes) * y, words.data(), words.size() * 4);
    }
}
