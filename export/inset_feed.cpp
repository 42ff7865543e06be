/*
 * Decodes the inset's video just far enough to keep up with the picture being drawn. The caller
 * opens the feed, builds its buffer source from the arguments given here, sets src, and then asks
 * for pictures up to each moment. Packets go from the file to the decoder, and drain moves the
 * finished pictures to the filter with shifted times. fed_us carries the progress from call to
 * call and done marks the end.
 */
#include "inset_feed.h"

#include "media/media_open.h"

#include <climits>
#include <cstdio>

extern "C" {
#include <libavfilter/buffersrc.h>
}

namespace
{
constexpr AVRational kMicros = {1, 1000000};

// Hands the decoder's pictures to the filter input, on the drawn clock.
int drain(InsetFeed* f)
{
    int ret;
    const AVRational tb = f->in->streams[f->video]->time_base;
    while ((ret = avcodec_receive_frame(f->dec, f->frame)) >= 0) {
        // One second in the stream's time base is 1000000 µs; with a shift of -200000 the picture
        // is handed on at 800000.
        const int64_t pts = f->frame->best_effort_timestamp;
        const int64_t t_us =
            pts == AV_NOPTS_VALUE ? INT64_MIN : av_rescale_q(pts, tb, kMicros) + f->shift_us;
        // Pictures must come in order; one without a time or out of it is left out.
        if (t_us == INT64_MIN || t_us <= f->fed_us) {
            av_frame_unref(f->frame);
            continue;
        }
        f->fed_us = t_us;
        f->frame->pts = t_us;
        // With flags 0 the filter takes over the frame's reference on success; the unref below
        // matters when it fails.
        ret = av_buffersrc_add_frame_flags(f->src, f->frame, 0);
        av_frame_unref(f->frame);
        if (ret < 0)
            return ret;
    }
    // These two codes only mean that the decoder has no picture to give now, or none any more.
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
}
} // namespace

// On failure, what was opened so far stays in *f until inset_feed_close frees it.
int inset_feed_open(InsetFeed* f, const std::string& path, int64_t shift_us, int threads)
{
    int ret = media_open_input(&f->in, path.c_str(), nullptr, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(f->in, nullptr);
    if (ret < 0)
        return ret;
    f->video = av_find_best_stream(f->in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (f->video < 0)
        return f->video;
    // Lets the demuxer drop the packets of the other streams.
    for (unsigned i = 0; i < f->in->nb_streams; ++i)
        if (int(i) != f->video)
            f->in->streams[i]->discard = AVDISCARD_ALL;
    const AVStream* vs = f->in->streams[f->video];
    const AVCodec* codec = avcodec_find_decoder(vs->codecpar->codec_id);
    f->dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!f->dec)
        return AVERROR_DECODER_NOT_FOUND;
    ret = avcodec_parameters_to_context(f->dec, vs->codecpar);
    if (ret < 0)
        return ret;
    f->dec->thread_count = threads;
    f->shift_us = shift_us;
    f->pkt = av_packet_alloc();
    f->frame = av_frame_alloc();
    if (!f->pkt || !f->frame)
        return AVERROR(ENOMEM);
    return avcodec_open2(f->dec, codec, nullptr);
}

std::string inset_feed_source_args(const InsetFeed& f)
{
    char args[256];
    // An aspect denominator of 0 is no valid ratio, so 1 is written instead.
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d",
                  f.dec->width, f.dec->height, f.dec->pix_fmt, f.dec->sample_aspect_ratio.num,
                  f.dec->sample_aspect_ratio.den ? f.dec->sample_aspect_ratio.den : 1);
    return args;
}

int inset_feed_until(InsetFeed* f, int64_t until_us)
{
    // Stops after a picture at or past until_us, so the filter also knows what follows the moment
    // drawn. While src is null nothing is read.
    while (f->src && !f->done && f->fed_us < until_us) {
        int ret = av_read_frame(f->in, f->pkt);
        if (ret < 0) {
            // The end, or a damaged tail: the inset stops there.
            avcodec_send_packet(f->dec, nullptr);
            // The null packet makes the decoder release the pictures it still holds back.
            ret = drain(f);
            f->done = true;
            // A null frame tells the buffer source that its input has ended.
            const int closed = av_buffersrc_add_frame_flags(f->src, nullptr, 0);
            return ret < 0 ? ret : closed;
        }
        if (f->pkt->stream_index == f->video) {
            // The previous drain emptied the decoder, so it has room for this packet.
            ret = avcodec_send_packet(f->dec, f->pkt);
            if (ret == AVERROR_INVALIDDATA)
                ret = 0; // a damaged picture is skipped
            if (ret >= 0)
                ret = drain(f);
        }
        av_packet_unref(f->pkt);
        if (ret < 0)
            return ret;
    }
    return 0;
}

void inset_feed_close(InsetFeed* f)
{
    // These calls accept null and reset the pointer, so a partly opened feed can be closed too.
    av_frame_free(&f->frame);
    av_packet_free(&f->pkt);
    avcodec_free_context(&f->dec);
    avformat_close_input(&f->in);
}
