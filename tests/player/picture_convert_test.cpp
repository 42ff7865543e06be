// Putting decoded pictures into overlay planes: the straight plane copy for planar
// YUV 4:2:0 must give exactly what the converter gives, at odd sizes and with
// padded rows on both sides; every other format still goes through the converter.
#include "engine_record.h"
#include "picture_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace
{

// A frame of the format filled with a pattern that differs in every plane, row
// and column.
AVFrame* pattern_frame(AVPixelFormat format, int width, int height)
{
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 64) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    for (int p = 0; p < 4 && f->data[p]; ++p)
        for (int y = 0; y < (p == 1 || p == 2 ? AV_CEIL_RSHIFT(height, d->log2_chroma_h) : height);
             ++y)
            for (int x = 0; x < f->linesize[p]; ++x)
                f->data[p][y * f->linesize[p] + x] = uint8_t(p * 71 + y * 13 + x * 7);
    return f;
}

// Destination planes of the picture's size whose rows are longer than needed
// (as an overlay's pitches may be), pre-filled with a marker.
struct Planes {
    std::vector<uint8_t> bytes[3];
    uint8_t* data[4] = {};
    int pitch[4] = {};
    Planes(int width, int height, int pad)
    {
        const int w[3] = {width, (width + 1) / 2, (width + 1) / 2};
        const int h[3] = {height, (height + 1) / 2, (height + 1) / 2};
        for (int p = 0; p < 3; ++p) {
            pitch[p] = w[p] + pad;
            bytes[p].assign(size_t(pitch[p] * h[p]), 0xEE);
            data[p] = bytes[p].data();
        }
    }
};

TEST(PictureConvert, PlaneCopyMatchesTheConverterAndOtherFormatsAreConverted)
{
    struct Case {
        AVPixelFormat format;
        int width, height;
        int pad; // bytes the destination rows are longer than the picture's
        bool straight;
        const char* why;
    };
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, 64, 48, 32, true, "the overlay's own format"},
        {AV_PIX_FMT_YUV420P, 64, 48, 0, true, "source rows padded, destination not"},
        {AV_PIX_FMT_YUV420P, 321, 241, 32, true, "odd sizes: chroma rounds up"},
        {AV_PIX_FMT_YUV420P, 128, 64, 0, true, "rows without padding: one block per plane"},
        {AV_PIX_FMT_YUVJ420P, 64, 48, 32, false, "full range needs the converter"},
        {AV_PIX_FMT_YUV422P, 66, 50, 32, false, "other chroma layout"},
        {AV_PIX_FMT_NV12, 64, 48, 32, false, "interleaved chroma"},
        {AV_PIX_FMT_YUV420P10LE, 64, 48, 32, false, "ten bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AVFrame* frame = pattern_frame(c.format, c.width, c.height);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(picture_copies_straight(frame), c.straight);

        // (The converter wants pitches in steps of 16 for some formats.)
        Planes ours(c.width, c.height, c.pad), reference(c.width, c.height, c.pad);
        SwsContext* scaler = nullptr;
        ASSERT_EQ(convert_picture(&scaler, frame, ours.data, ours.pitch), 0);
        EXPECT_EQ(scaler != nullptr, !c.straight) << "the converter only when needed";
        SwsContext* ref =
            sws_getContext(c.width, c.height, c.format, c.width, c.height, AV_PIX_FMT_YUV420P,
                           engine.settings.scaler_flags, nullptr, nullptr, nullptr);
        ASSERT_NE(ref, nullptr);
        sws_scale(ref, frame->data, frame->linesize, 0, c.height, reference.data, reference.pitch);
        for (int p = 0; p < 3; ++p)
            EXPECT_TRUE(ours.bytes[p] == reference.bytes[p])
                << "plane " << p << " differs (padding included)";
        sws_freeContext(ref);
        sws_freeContext(scaler);
        av_frame_free(&frame);
    }
}

} // namespace
