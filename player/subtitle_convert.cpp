/*
 * Turns a subtitle packet into a queue-ready slot: it decodes, rejects whatever is not a bitmap,
 * settles the start time in seconds and rewrites the palettes as YUVA. A rejected packet leaves
 * the slot zeroed, so the caller can simply not commit it.
 */
#include "subtitle_convert.h"

#include <cstring>

// The luma offset 16896 is 16 * 1024 plus 512 for rounding: black gives 16 and white 241041 >> 10
// = 235. Each chroma row's weights sum to zero, so greys give U = V = 128.
uint32_t rgba_to_yuva(uint32_t rgba)
{
    const int a = int(rgba >> 24);
    const int r = int((rgba >> 16) & 0xff);
    const int g = int((rgba >> 8) & 0xff);
    const int b = int(rgba & 0xff);
    // The shifted sums may be negative; >> on int is arithmetic here.
    const int y = (263 * r + 516 * g + 100 * b + 16896) >> 10;
    const int u = ((450 * b - 298 * g - 152 * r + 511) >> 10) + 128;
    const int v = ((450 * r - 377 * g - 73 * b + 511) >> 10) + 128;
    return uint32_t(a) << 24 | uint32_t(y) << 16 | uint32_t(u) << 8 | uint32_t(v);
}

void convert_subtitle_palettes(AVSubtitle* subtitle)
{
    for (unsigned i = 0; i < subtitle->num_rects; ++i) {
        AVSubtitleRect* rect = subtitle->rects[i];
        if (!rect || rect->type != SUBTITLE_BITMAP || !rect->data[1])
            continue;
        auto* palette = reinterpret_cast<uint32_t*>(rect->data[1]);
        const int colours = rect->nb_colors < 256 ? rect->nb_colors : 256;
        for (int j = 0; j < colours; ++j)
            palette[j] = rgba_to_yuva(palette[j]);
    }
}

bool subtitle_codec_is_bitmap(enum AVCodecID codec_id)
{
    const AVCodecDescriptor* d = avcodec_descriptor_get(codec_id);
    return d && d->type == AVMEDIA_TYPE_SUBTITLE && (d->props & AV_CODEC_PROP_BITMAP_SUB);
}

int decode_subtitle_packet(AVCodecContext* codec, AVPacket* packet, AVRational time_base,
                           QueuedSubtitle* slot)
{
    std::memset(slot, 0, sizeof *slot);
    double pts = 0;
    if (packet->pts != AV_NOPTS_VALUE)
        pts = double(packet->pts) * av_q2d(time_base);
    int got = 0;
    const int r = avcodec_decode_subtitle2(codec, &slot->subtitle, &got, packet);
    // Format 0 marks graphics. A text subtitle was still allocated by the decoder, so it must be
    // freed before the slot is cleared.
    if (r < 0 || !got || slot->subtitle.format != 0) {
        if (got)
            avsubtitle_free(&slot->subtitle);
        std::memset(slot, 0, sizeof *slot);
        return 0;
    }
    // The decoder's own pts counts microseconds, not time_base units: 1500000 is 1.5 s.
    if (slot->subtitle.pts != AV_NOPTS_VALUE)
        pts = double(slot->subtitle.pts) / 1000000.0;
    slot->pts = pts;
    convert_subtitle_palettes(&slot->subtitle);
    return 1;
}
