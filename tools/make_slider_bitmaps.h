// The seek bar's bitmap resources as a table of recipes, and the BMP encoder
// that writes them. Shared by the generator program and the test that checks
// the committed files in ui/res/ against it.
//
// Thread: any; no shared state.
#pragma once
#include <cstdint>
#include <vector>

struct SliderBitmapRecipe {
    unsigned id;               // resource id; the file is "<id>.bmp"
    int width, height;         // pixels
    uint8_t r, g, b;           // colour of the whole picture
    int band_top, band_bottom; // rows (inclusive) painted in the band colour; -1: none
    uint8_t band_r, band_g, band_b;
};

// 141: the control bar's picture (a plain dark field, never shown).
// 146/147: normal and active channel; 148/149: normal and active thumb.
inline const std::vector<SliderBitmapRecipe>& slider_bitmap_recipes()
{
    static const std::vector<SliderBitmapRecipe> recipes = {
        {141, 164, 55, 50, 50, 50, -1, -1, 0, 0, 0},   {146, 620, 16, 50, 50, 50, -1, -1, 0, 0, 0},
        {147, 620, 16, 50, 50, 50, 6, 9, 50, 50, 210}, {148, 10, 10, 50, 50, 255, -1, -1, 0, 0, 0},
        {149, 10, 10, 211, 211, 211, -1, -1, 0, 0, 0},
    };
    return recipes;
}

// A 24-bit uncompressed bottom-up BMP file of the recipe, byte for byte.
inline std::vector<uint8_t> encode_slider_bitmap(const SliderBitmapRecipe& rc)
{
    const uint32_t row_bytes = ((static_cast<uint32_t>(rc.width) * 24 + 31) / 32) * 4;
    const uint32_t image_bytes = row_bytes * static_cast<uint32_t>(rc.height);
    const uint32_t file_bytes = 14 + 40 + image_bytes;
    std::vector<uint8_t> out;
    out.reserve(file_bytes);
    auto u16 = [&](uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(file_bytes);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(static_cast<uint32_t>(rc.width));
    u32(static_cast<uint32_t>(rc.height));
    u16(1);
    u16(24);
    u32(0); // uncompressed
    u32(image_bytes);
    u32(2835); // 72 dpi
    u32(2835);
    u32(0);
    u32(0);
    for (int file_row = 0; file_row < rc.height; ++file_row) {
        const int y = rc.height - 1 - file_row; // bottom-up
        const bool band = y >= rc.band_top && y <= rc.band_bottom;
        for (int x = 0; x < rc.width; ++x) {
            out.push_back(band ? rc.band_b : rc.b);
            out.push_back(band ? rc.band_g : rc.g);
            out.push_back(band ? rc.band_r : rc.r);
        }
        for (uint32_t pad = static_cast<uint32_t>(rc.width) * 3; pad < row_bytes; ++pad)
            out.push_back(0);
    }
    return out;
}
