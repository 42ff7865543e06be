#include "picture_convert.h"

#include "engine_record.h"

#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace
{

// One plane, only the picture's bytes of each row. Rows without padding on either
// side go in one block copy, which for a large picture also keeps the destination
// out of the caches the decoder works in.
void copy_plane(uint8_t* dst, int dst_pitch, const uint8_t* src, int src_pitch, int width,
                int height)
{
    if (height <= 0)
        return;
    if (dst_pitch == width && src_pitch == width) {
        std::memcpy(dst, src, size_t(width) * size_t(height));
        return;
    }
    av_image_copy_plane(dst, dst_pitch, src, src_pitch, width, height);
}

} // namespace

bool picture_copies_straight(const AVFrame* frame)
{
    // Only this format exactly: full-range (J) YUV and every other layout need the
    // converter's work, not just its copying.
    return frame->format == AV_PIX_FMT_YUV420P;
}

int convert_picture(SwsContext** scaler, const AVFrame* frame, uint8_t* const dst[4],
                    const int dst_pitch[4])
{
    if (picture_copies_straight(frame)) {
        const int chroma_width = (frame->width + 1) / 2;
        const int chroma_height = (frame->height + 1) / 2;
        copy_plane(dst[0], dst_pitch[0], frame->data[0], frame->linesize[0], frame->width,
                   frame->height);
        copy_plane(dst[1], dst_pitch[1], frame->data[1], frame->linesize[1], chroma_width,
                   chroma_height);
        copy_plane(dst[2], dst_pitch[2], frame->data[2], frame->linesize[2], chroma_width,
                   chroma_height);
        return 0;
    }
    *scaler = sws_getCachedContext(
        *scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
        frame->height, AV_PIX_FMT_YUV420P, engine.settings.scaler_flags, nullptr, nullptr, nullptr);
    if (!*scaler)
        return -1;
    sws_scale(*scaler, frame->data, frame->linesize, 0, frame->height, dst, dst_pitch);
    return 0;
}
