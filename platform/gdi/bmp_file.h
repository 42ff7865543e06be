// Reading BMP files into plain pixel arrays, with every header field checked
// against the file's real size before it is used.
//
// Thread: any; no shared state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct BmpImage {
    int width = 0;
    int height = 0;
    bool monochrome = false;      // a 1-bit file: pixels are 0x000000 or 0xFFFFFF
    std::vector<COLORREF> pixels; // width * height, top row first
};

// Decodes an uncompressed BMP (BITMAPINFOHEADER or later; 1, 4, 8, 24 or 32
// bits per pixel; bottom-up or top-down) held in data. Returns 0 and fills
// out, or -1 and sets error to what was wrong. Sizes above 32768 pixels a side
// are refused.
int bmp_decode(const uint8_t* data, size_t size, BmpImage* out, std::string* error);

// Reads and decodes the file at path; -1 with error also when it cannot be read.
int bmp_read_file(const std::string& path, BmpImage* out, std::string* error);
