// Text drawn into a strip of pixels, for text written under a saved picture:
// dark grey ground, white text, wrapped at word boundaries to the width.
// Any thread (each call makes its own drawing surface).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// RGB24 rows, `width` pixels wide (stride width * 3); the height fits the
// text with a margin. `font_px` is the font's pixel size.
struct TextStrip {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
TextStrip AfxRenderTextStrip(const std::string& utf8_text, int width, int font_px);

// The user's pictures folder: $XDG_PICTURES_DIR when set (absolute), else
// the desktop's pictures folder (user-dirs.dirs), else ~/Pictures. Read at each call.
std::string AfxPicturesFolder();
// The user's videos folder, found the same way ($XDG_VIDEOS_DIR, the
// desktop's, else ~/Videos).
std::string AfxVideosFolder();
