// One line of text drawn as a small label to lay over a picture: white text on
// a translucent dark box. Any thread (each call makes its own drawing surface).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Rows of 32-bit words 0xAARRGGBB with each colour multiplied by its alpha,
// `width` words a row; 0 x 0 for an empty text. `font_px` is the font's pixel
// size; the box fits the text with a margin of a third of it.
struct TextLabel {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};
TextLabel AfxRenderTextLabel(const std::string& utf8_text, int font_px);
