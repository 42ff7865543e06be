/*
 * Takes one picture out of a clip and writes it as an image file. export_write_still opens the
 * clip, decode_at seeks and decodes up to the wanted time, and encode_image turns the picture into
 * bytes in memory. The output file is opened only once the whole image is encoded, under a
 * temporary name that is committed last. The FFmpeg part carries negative AVERROR codes in ret,
 * the file part negative errno values in err.
 */
#include "still.h"

#include "media/media_open.h"
#include "output_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace
{
std::string av_text(int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
    media_error_text(err, text, sizeof text);
    return text;
}

// Only s is lowered, so the tail must be given in lower case. With "A.JPG" and ".jpg", n is 4 and
// the loop compares s[1] to s[4].
bool ends_with(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i])
            return false;
    return true;
}

// The decoded picture at or after t_us into *frame (the last one before
// the end when none is). Returns 0 or an FFmpeg error.
int decode_at(AVFormatContext* fmt, int video, int64_t t_us, AVFrame* frame)
{
    AVStream* st = fmt->streams[video];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return AVERROR_DECODER_NOT_FOUND;
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    if (!dec)
        return AVERROR(ENOMEM);
    int ret = avcodec_parameters_to_context(dec, st->codecpar);
    if (ret >= 0)
        ret = avcodec_open2(dec, codec, nullptr);
    // The wanted time in the stream's own ticks, the unit of the pts below: 2,500,000 us in a time
    // base of 1/90000 is 225,000.
    const int64_t target = av_rescale_q(t_us, AVRational{1, 1000000}, st->time_base);
    // Decoding has to start at a keyframe, so the seek goes to one at or before the target and the
    // pictures between are decoded and dropped. A failed seek is not an error: reading simply goes
    // on.
    if (ret >= 0 && t_us > 0)
        av_seek_frame(fmt, video, target, AVSEEK_FLAG_BACKWARD);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* got = av_frame_alloc();
    bool have = false, flushing = false;
    while (ret >= 0 && pkt && got) {
        // Each turn sends one packet and then drains the decoder, so the next send finds room. At
        // the end of the file a null packet brings out the pictures the decoder still holds.
        if (!flushing) {
            ret = av_read_frame(fmt, pkt);
            if (ret == AVERROR_EOF) {
                flushing = true;
                ret = avcodec_send_packet(dec, nullptr);
            } else if (ret >= 0) {
                if (pkt->stream_index == video)
                    ret = avcodec_send_packet(dec, pkt);
                av_packet_unref(pkt);
                if (ret == AVERROR_INVALIDDATA)
                    ret = 0; // a damaged packet: try the next
            }
            if (ret < 0)
                break;
        }
        int r;
        while ((r = avcodec_receive_frame(dec, got)) >= 0) {
            // Each picture replaces the one before, which leaves the last one in place when the
            // target is never reached. The unref comes first because a move overwrites the frame
            // without freeing it.
            av_frame_unref(frame);
            av_frame_move_ref(frame, got);
            have = true;
            const int64_t pts = frame->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE && pts >= target)
                goto done;
        }
        if (r == AVERROR_EOF)
            break;
        // EAGAIN only asks for another packet.
        if (r != AVERROR(EAGAIN)) {
            ret = r;
            break;
        }
    }
done:
    av_frame_free(&got);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    // A picture in hand counts as success even if a later read or decode failed.
    if (have)
        return 0;
    return ret < 0 ? ret : AVERROR_INVALIDDATA;
}

// Encodes `frame` with the image encoder of `id` into *out.
int encode_image(const AVFrame* frame, AVCodecID id, std::string* out)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec)
        return AVERROR_ENCODER_NOT_FOUND;
    // PNG is encoded from RGB, JPEG from full-range 4:2:0 YUV.
    const AVPixelFormat pix = id == AV_CODEC_ID_PNG ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUVJ420P;
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    AVFrame* conv = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    int ret = enc && conv && pkt ? 0 : AVERROR(ENOMEM);
    SwsContext* sws = nullptr;
    if (ret >= 0) {
        enc->width = frame->width;
        enc->height = frame->height;
        enc->pix_fmt = pix;
        enc->time_base = AVRational{1, 25};
        if (id == AV_CODEC_ID_MJPEG) {
            // Asks for a fixed quantiser of 2, near the fine end, in FFmpeg's lambda units.
            enc->flags |= AV_CODEC_FLAG_QSCALE;
            enc->global_quality = FF_QP2LAMBDA * 2;
        }
        ret = avcodec_open2(enc, codec, nullptr);
    }
    if (ret >= 0) {
        conv->format = pix;
        conv->width = frame->width;
        conv->height = frame->height;
        ret = av_frame_get_buffer(conv, 0);
    }
    if (ret >= 0) {
        sws =
            sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                           frame->height, pix, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!sws)
            ret = AVERROR(EINVAL);
    }
    if (ret >= 0) {
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, conv->data, conv->linesize);
        conv->pts = 0;
        ret = avcodec_send_frame(enc, conv);
    }
    // The null frame ends the stream, so the loop below finishes with AVERROR_EOF. Without it the
    // last answer would be EAGAIN, which would be returned as an error.
    if (ret >= 0)
        ret = avcodec_send_frame(enc, nullptr);
    while (ret >= 0) {
        ret = avcodec_receive_packet(enc, pkt);
        if (ret >= 0) {
            out->append(reinterpret_cast<const char*>(pkt->data), size_t(pkt->size));
            av_packet_unref(pkt);
        }
    }
    if (ret == AVERROR_EOF)
        ret = 0;
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&conv);
    avcodec_free_context(&enc);
    return ret;
}
} // namespace

int export_write_still(const std::string& source, int64_t t_us, const std::string& out_path,
                       std::string* error)
{
    AVFormatContext* fmt = nullptr;
    int ret = media_open_input(&fmt, source.c_str(), nullptr, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(fmt, nullptr);
    if (ret < 0) {
        avformat_close_input(&fmt);
        *error = "cannot read " + source + ": " + av_text(ret);
        return -1;
    }
    const int video = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVFrame* frame = av_frame_alloc();
    std::string image;
    if (video < 0) {
        ret = AVERROR_STREAM_NOT_FOUND;
    } else if (!frame) {
        ret = AVERROR(ENOMEM);
    } else {
        // The demuxer may drop the packets of the other streams, which saves reading them through.
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            fmt->streams[i]->discard = int(i) == video ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        ret = decode_at(fmt, video, t_us, frame);
        if (ret >= 0) {
            const bool jpeg = ends_with(out_path, ".jpg") || ends_with(out_path, ".jpeg");
            ret = encode_image(frame, jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_PNG, &image);
        }
    }
    av_frame_free(&frame);
    avformat_close_input(&fmt);
    if (ret < 0 || image.empty()) {
        *error = "cannot take a picture of " + source + ": " +
                 (ret < 0 ? av_text(ret) : std::string("nothing decoded"));
        return -1;
    }
    OutputFile file;
    int err = output_file_begin(&file, out_path);
    if (err == 0) {
        FILE* out = std::fopen(file.temp.c_str(), "wb");
        if (!out) {
            err = -errno;
        } else {
            const bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
            // errno is kept before fclose can change it. fclose flushes the buffered bytes, so a
            // full disk may show only there; a short write that left no errno becomes EIO.
            const int werr = errno;
            if (std::fclose(out) != 0 || !ok)
                err = -(ok ? errno : werr ? werr : EIO);
        }
    }
    if (err == 0)
        err = output_file_commit(&file);
    if (err != 0) {
        output_file_abandon(&file);
        *error = "cannot write " + out_path + ": " + std::strerror(-err);
        return -1;
    }
    return 0;
}
