// CBitmap: a picture held as a plain pixel buffer, in colour or monochrome.
//
// Thread: a bitmap belongs to the thread that draws with it (the window thread
// for everything on screen); nothing here locks. Units: pixels. Colour pixels
// are COLORREF values 0x00BBGGRR; monochrome pixels read back as black
// (0x000000, bit 0) or white (0xFFFFFF, bit 1).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"

class CDC;

class CBitmap
{
  public:
    CBitmap() = default;
    // Deleting a bitmap that is still selected into a context hands that
    // context back its own default bitmap, so the context never points at
    // freed pixels.
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Creates a width x height bitmap of 1 bit per pixel (monochrome) or 24 or
    // 32 bits per pixel (colour); planes must be 1. bits, when not null, holds
    // the rows top to bottom, each padded to a multiple of 16 bits: for 1 bit
    // the most significant bit is the leftmost pixel, for 24/32 bits each pixel
    // is blue, green, red (, unused). Without bits the bitmap is black.
    // Replaces any earlier picture. FALSE for a size below 1 or above
    // 32768 x 32768, another depth, or when the bitmap is selected somewhere.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);

    // Creates a black bitmap of the format of the bitmap currently selected
    // into dc (so a fresh memory context, which holds a 1 x 1 monochrome
    // bitmap, gives a monochrome one); dc null means the screen: colour.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);

    // Loads the bitmap resource `id` from the resource directory (see
    // platform/gdi/resources.h). FALSE when the id has no file, the file is
    // missing, or it is not a valid uncompressed BMP of 1, 4, 8, 24 or 32 bits.
    // 1-bit files become monochrome bitmaps, all others colour.
    BOOL LoadBitmap(UINT id);

    // Loads a BMP file by path; the same rules as LoadBitmap.
    BOOL LoadBitmapFile(const char* path);

    // Frees the pixels. FALSE (and nothing freed) while selected into a
    // context, or when there is no picture.
    BOOL DeleteObject();

    // Fills bm with the size and depth; returns sizeof(BITMAP), 0 when empty.
    int GetBitmap(BITMAP* bm) const;

    // Non-null while the bitmap holds a picture. Identity only, never
    // dereference.
    const void* GetSafeHandle() const { return pixels_.empty() ? nullptr : this; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPixel() const { return bits_pixel_; }
    bool IsMonochrome() const { return bits_pixel_ == 1; }

    // Row-major pixels, width * height of them, top row first; owned by the
    // bitmap, valid until it is recreated or deleted. Empty when no picture.
    const std::vector<COLORREF>& Pixels() const { return pixels_; }

    // Writes the picture as 32-bit 0xFFRRGGBB words (opaque, native byte
    // order, the layout of a cairo RGB24/ARGB32 image surface) into dst, whose
    // rows are stride_bytes apart. Copies min(width, dst_width) x
    // min(height, dst_height) pixels.
    void CopyToXrgb32(uint8_t* dst, int dst_width, int dst_height, int stride_bytes) const;
    // The same for the part of the picture from (src_x, src_y) on: dst's
    // first pixel is that one. Nothing is copied from outside the picture.
    void CopyToXrgb32(uint8_t* dst, int dst_width, int dst_height, int stride_bytes, int src_x,
                      int src_y) const;

  private:
    friend class CDC;
    bool Allocate(int width, int height, int bits_pixel);

    int width_ = 0;
    int height_ = 0;
    int bits_pixel_ = 0;
    std::vector<COLORREF> pixels_;
    CDC* selected_into_ = nullptr; // the context this bitmap is selected into
};
