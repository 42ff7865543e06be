// Writes a subtitle-only file with bitmap subtitles of known content:
//   make_subtitle_fixtures dvdsub OUT.mkv | dvbsub OUT.ts
// The converter cannot turn text into bitmaps, so the bitmaps are drawn here and
// encoded with the library's own DVD / DVB subtitle encoders; the script
// (make_subtitle_fixtures.sh) then muxes them beside a picture stream.
//
// Events (times in milliseconds, picture size 320x240):
//   1. 500-1500   rectangle at (40, 160), 120 x 30: white inside a 2-pixel black frame
//   2. 2000-2500  rectangle at (200, 40), 64 x 20: all white
// The tests read the same table from the decoded stream.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace
{

struct Event {
    int start_ms;
    int end_ms;
    int x, y, w, h;
    int frame; // border width drawn with palette entry 2
};

const Event events[] = {
    {500, 1500, 40, 160, 120, 30, 2},
    {2000, 2500, 200, 40, 64, 20, 0},
};

constexpr int picture_width = 320;
constexpr int picture_height = 240;

int fail(const char* what, int err)
{
    char text[128];
    av_strerror(err, text, sizeof text);
    std::fprintf(stderr, "make_subtitle_fixtures: %s: %s\n", what, text);
    return 1;
}

// One bitmap rectangle: 0 transparent, 1 opaque white, 2 opaque black.
void fill_rect(AVSubtitleRect* r, const Event& e, std::vector<uint8_t>& pixels,
               std::vector<uint32_t>& palette)
{
    pixels.assign(size_t(e.w) * e.h, 1);
    for (int j = 0; j < e.h; ++j)
        for (int i = 0; i < e.w; ++i)
            if (i < e.frame || j < e.frame || i >= e.w - e.frame || j >= e.h - e.frame)
                pixels[size_t(j) * e.w + i] = 2;
    palette = {0x00000000u, 0xffffffffu, 0xff000000u, 0x00000000u};
    r->x = e.x;
    r->y = e.y;
    r->w = e.w;
    r->h = e.h;
    r->nb_colors = 4;
    r->type = SUBTITLE_BITMAP;
    r->data[0] = pixels.data();
    r->linesize[0] = e.w;
    r->data[1] = reinterpret_cast<uint8_t*>(palette.data());
    r->linesize[1] = 4 * 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_subtitle_fixtures dvdsub|dvbsub OUT\n");
        return 2;
    }
    const std::string kind = argv[1];
    const bool dvb = kind == "dvbsub";
    const AVCodec* codec =
        avcodec_find_encoder(dvb ? AV_CODEC_ID_DVB_SUBTITLE : AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec || (!dvb && kind != "dvdsub"))
        return fail("no such encoder", AVERROR_ENCODER_NOT_FOUND);

    AVFormatContext* out = nullptr;
    int err = avformat_alloc_output_context2(&out, nullptr, nullptr, argv[2]);
    if (err < 0)
        return fail("output format", err);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = picture_width;
    enc->height = picture_height;
    enc->time_base = {1, 1000};
    if ((err = avcodec_open2(enc, codec, nullptr)) < 0)
        return fail("encoder", err);
    AVStream* st = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = {1, 1000};
    if ((err = avio_open(&out->pb, argv[2], AVIO_FLAG_WRITE)) < 0)
        return fail("open", err);
    if ((err = avformat_write_header(out, nullptr)) < 0)
        return fail("header", err);

    std::vector<uint8_t> buffer(1 << 20);
    auto write = [&](const AVSubtitle& sub, int pts_ms, int duration_ms) {
        const int size = avcodec_encode_subtitle(enc, buffer.data(), int(buffer.size()), &sub);
        if (size < 0)
            return size;
        AVPacket* pkt = av_packet_alloc();
        av_new_packet(pkt, size);
        std::memcpy(pkt->data, buffer.data(), size_t(size));
        pkt->stream_index = st->index;
        pkt->pts = pkt->dts = av_rescale_q(pts_ms, {1, 1000}, st->time_base);
        pkt->duration = av_rescale_q(duration_ms, {1, 1000}, st->time_base);
        const int r = av_interleaved_write_frame(out, pkt);
        av_packet_free(&pkt);
        return r;
    };

    for (const Event& e : events) {
        AVSubtitleRect rect{};
        AVSubtitleRect* rects[1] = {&rect};
        std::vector<uint8_t> pixels;
        std::vector<uint32_t> palette;
        fill_rect(&rect, e, pixels, palette);
        AVSubtitle sub{};
        sub.format = 0;
        sub.start_display_time = 0;
        sub.end_display_time = uint32_t(e.end_ms - e.start_ms);
        sub.num_rects = 1;
        sub.rects = rects;
        sub.pts = int64_t(e.start_ms) * 1000;
        if ((err = write(sub, e.start_ms, e.end_ms - e.start_ms)) < 0)
            return fail("subtitle", err);
        if (dvb) {
            // DVB pages stay until cleared: an empty page at the end time.
            AVSubtitle clear{};
            clear.end_display_time = 0;
            clear.pts = int64_t(e.end_ms) * 1000;
            if ((err = write(clear, e.end_ms, 0)) < 0)
                return fail("clear page", err);
        }
    }
    av_write_trailer(out);
    avio_closep(&out->pb);
    avformat_free_context(out);
    avcodec_free_context(&enc);
    return 0;
}
