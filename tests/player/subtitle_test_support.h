// Pictures and subtitles built by hand for the subtitle tests.
#pragma once
#include "subtitle_blend.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
}

// A YUV 4:2:0 picture of one flat colour. Line strides are wider than the picture
// so that a blend that ignores them shows.
struct TestPicture {
    int width, height;
    int stride[3];
    std::vector<uint8_t> plane[3];

    TestPicture(int w, int h, uint8_t y, uint8_t u, uint8_t v) : width(w), height(h)
    {
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        stride[0] = w + 7;
        stride[1] = stride[2] = cw + 5;
        plane[0].assign(size_t(stride[0]) * h, y);
        plane[1].assign(size_t(stride[1]) * ch, u);
        plane[2].assign(size_t(stride[2]) * ch, v);
    }
    YuvPlanes planes()
    {
        return {{plane[0].data(), plane[1].data(), plane[2].data()},
                {stride[0], stride[1], stride[2]}};
    }
    uint8_t y(int x, int row) const { return plane[0][size_t(row) * stride[0] + x]; }
    uint8_t u(int c, int r) const { return plane[1][size_t(r) * stride[1] + c]; }
    uint8_t v(int c, int r) const { return plane[2][size_t(r) * stride[2] + c]; }
};

// One bitmap rectangle with its own bitmap and palette (YUVA entries), owned by
// the record as the library would own them (av_malloc).
struct TestRect {
    AVSubtitleRect rect{};

    TestRect(int x, int y, int w, int h, std::vector<uint32_t> palette, uint8_t fill = 1)
    {
        rect.x = x;
        rect.y = y;
        rect.w = w;
        rect.h = h;
        rect.type = SUBTITLE_BITMAP;
        rect.nb_colors = int(palette.size());
        rect.linesize[0] = w + 3;
        const size_t bitmap_size = size_t(rect.linesize[0]) * size_t(h > 0 ? h : 1);
        rect.data[0] = static_cast<uint8_t*>(av_malloc(bitmap_size));
        std::memset(rect.data[0], fill, bitmap_size);
        rect.data[1] = static_cast<uint8_t*>(av_malloc(4 * palette.size()));
        std::memcpy(rect.data[1], palette.data(), 4 * palette.size());
        rect.linesize[1] = int(4 * palette.size());
    }
    ~TestRect()
    {
        av_free(rect.data[0]);
        av_free(rect.data[1]);
    }
    TestRect(const TestRect&) = delete;
    TestRect& operator=(const TestRect&) = delete;
    void set(int i, int j, uint8_t index) { rect.data[0][j * rect.linesize[0] + i] = index; }
};

constexpr uint32_t yuva(int a, int y, int u, int v)
{
    return uint32_t(a) << 24 | uint32_t(y) << 16 | uint32_t(u) << 8 | uint32_t(v);
}
