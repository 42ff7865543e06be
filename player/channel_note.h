// The one-line note drawn in the place of a channel that shows no picture
// ("R: 已结束"): white text on the luma plane of a YUV picture, in the system's
// sans-serif font that covers Chinese (found through fontconfig).
#pragma once
#include <cstdint>
#include <string>

// Draws `text` (UTF-8) centred in the rectangle (x, y, w, h) of the luma plane
// `luma` (`pitch` bytes a row), one line, in a smaller size when it is too wide
// for the rectangle, and `shorter` instead when it is too wide even at the
// smallest size (cut at the rectangle's edges if that is too). Nothing when no
// font can be had. Event-loop thread (the font is kept for the process behind
// a lock, so any one thread at a time).
void draw_channel_note(uint8_t* luma, int pitch, int x, int y, int w, int h,
                       const std::string& text, const std::string& shorter);
