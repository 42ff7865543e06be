// Constants and plain records of the pixel-buffer drawing layer: raster
// operations, region answers, mapping modes, the bitmap description.
#pragma once
#include "platform/win_types.h"

// Raster operations (ternary codes: bits 16..23 are the truth table over
// pattern, source and destination). Only codes that do not use a pattern are
// carried out; see CDC::BitBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;     // dest = source
constexpr DWORD SRCPAINT = 0x00EE0086;    // dest = source OR dest
constexpr DWORD SRCAND = 0x008800C6;      // dest = source AND dest
constexpr DWORD SRCINVERT = 0x00660046;   // dest = source XOR dest
constexpr DWORD SRCERASE = 0x00440328;    // dest = source AND (NOT dest)
constexpr DWORD NOTSRCCOPY = 0x00330008;  // dest = NOT source
constexpr DWORD NOTSRCERASE = 0x001100A6; // dest = NOT (source OR dest)
constexpr DWORD MERGEPAINT = 0x00BB0226;  // dest = (NOT source) OR dest
constexpr DWORD DSTINVERT = 0x00550009;   // dest = NOT dest
constexpr DWORD BLACKNESS = 0x00000042;   // dest = 0
constexpr DWORD WHITENESS = 0x00FF0062;   // dest = all ones

// Returned by GetPixel for a point outside the drawing surface.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Answers of CDC::GetClipBox.
constexpr int ERROR_REGION = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// Mapping modes. Only MM_TEXT (one logical unit = one pixel, y down) is
// carried out; the others are stored and read back, nothing more.
constexpr int MM_TEXT = 1;

// Description of a bitmap, filled by CBitmap::GetBitmap.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;      // pixels
    LONG bmHeight = 0;     // pixels
    LONG bmWidthBytes = 0; // bytes per row of the packed form (rows padded to 16 bits)
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;   // 1 (monochrome), 24 or 32
    void* bmBits = nullptr; // always null: the pixels are not addressable this way
};
