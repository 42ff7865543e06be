/*
 * Saves one picture of a clip as a PNG. SaveStill runs the steps in order: DecodePictureAt finds
 * the picture and scales it to RGB, StillFolder makes the target folder, WithTextUnder adds a
 * strip of text through StackPictures, and WritePng encodes the whole and gives it a free name.
 * The steps that can fail return false with `error` filled, and SaveStill stops there. Pixels
 * travel as rows of exactly width * 3 bytes, which both the stacking and the encoding depend on.
 */
#include "still_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/media_open.h"
#include "platform/text_strip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace
{

// Stills of one name a folder takes before saving fails.
constexpr int kMaxStillNumber = 9999;

std::string AvError(int code)
{
    char msg[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
    media_error_text(code, msg, sizeof msg);
    return msg;
}

// Moves the finished file `part` to `path`, or to "STEM-N.EXT" (N from 2)
// when that is taken; never replaces a file. False with errno set.
bool PlaceWithoutReplacing(const std::string& part, const std::string& path, std::string* placed)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot counts only behind the last slash: "/a.b/shot" has no extension, and its second still
    // is "/a.b/shot-2".
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = has_ext ? path.substr(0, dot) : path;
    const std::string ext = has_ext ? path.substr(dot) : "";
    for (int n = 1; n <= kMaxStillNumber; ++n) {
        const std::string name = n == 1 ? path : stem + "-" + std::to_string(n) + ext;
        // Either call fails when the name is taken, so nothing is replaced;
        // link() for file systems without the exclusive rename.
        int moved = renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        // EINVAL is the answer of a file system that does not support the flag. link() gives the
        // file a second name, so the temporary one is removed once that has worked.
        if (moved != 0 && errno == EINVAL) {
            moved = link(part.c_str(), name.c_str());
            if (moved == 0)
                unlink(part.c_str());
        }
        if (moved == 0) {
            *placed = name;
            return true;
        }
        // Only a taken name is worth another number; other errors would come back for each one.
        // errno is left as it is for the caller's message.
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// Converts `frame` to RGB24 at its display size.
bool ToRgb(const AVFrame* frame, AVRational sar, StillPicture* out)
{
    int width = frame->width;
    // Non-square pixels stretch the width and leave the height alone: 1440 at 4:3 becomes 1920. An
    // odd result is rounded down to even, and an unknown shape keeps the stored width.
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
        width = static_cast<int>(av_rescale(frame->width, sar.num, sar.den)) & ~1;
    // Also bounds the buffer below: 16384 * 16384 * 3 bytes is about 805 MB.
    if (width <= 0 || frame->height <= 0 || width > 16384 || frame->height > 16384)
        return false;
    SwsContext* sws = sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
        frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    out->width = width;
    out->height = frame->height;
    out->rgb.assign(static_cast<size_t>(width) * frame->height * 3, 0);
    uint8_t* planes[4] = {out->rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 3, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(sws);
    return true;
}

} // namespace

bool DecodePictureAt(const std::string& path, int64_t pts_us, StillPicture* out, std::string* error,
                     int stream_number)
{
    AVFormatContext* fmt = nullptr;
    int ret = media_open_input(&fmt, path.c_str(), nullptr, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(fmt, nullptr);
    if (ret < 0) {
        *error = "cannot read " + path + ": " + AvError(ret);
        avformat_close_input(&fmt);
        return false;
    }
    const AVCodec* codec = nullptr;
    // A negative `stream_number` leaves the choice to FFmpeg, which also fills in the decoder for
    // the stream.
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, stream_number, -1, &codec, 0);
    if (index < 0 || !codec) {
        *error = path + " has no video stream to take a picture from";
        avformat_close_input(&fmt);
        return false;
    }
    AVStream* stream = fmt->streams[index];
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    if (!dec || avcodec_parameters_to_context(dec, stream->codecpar) < 0 ||
        avcodec_open2(dec, codec, nullptr) < 0) {
        *error = "cannot decode the video of " + path;
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
        return false;
    }
    // The demuxer drops packets of the other streams, which saves handling their data on the way
    // to the target.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != index)
            fmt->streams[i]->discard = AVDISCARD_ALL;
    const int64_t target = av_rescale_q(pts_us, AVRational{1, 1000000}, stream->time_base);
    // Backward, because decoding has to start from a key frame at or before the target; the loop
    // below then walks forward to the wanted picture.
    av_seek_frame(fmt, index, target, AVSEEK_FLAG_BACKWARD);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* kept = av_frame_alloc();
    bool have = false, done = false, draining = false;
    // A picture counts as at or before the target within half a millisecond.
    const int64_t slack = av_rescale_q(500, AVRational{1, 1000000}, stream->time_base);
    while (!done && pkt && frame && kept) {
        if (!draining) {
            ret = av_read_frame(fmt, pkt);
            if (ret < 0) {
                draining = true;
                // A null packet starts draining. The decoder can hold pictures back for
                // reordering, and without this the last ones of the file would be lost.
                avcodec_send_packet(dec, nullptr);
            } else {
                if (pkt->stream_index == index)
                    avcodec_send_packet(dec, pkt);
                av_packet_unref(pkt);
            }
        }
        while ((ret = avcodec_receive_frame(dec, frame)) >= 0) {
            const int64_t t = frame->best_effort_timestamp;
            // Only a later picture shows that `kept` was the right one: with pictures at 0, 40 and
            // 80 ms and a target of 70, the one at 80 ends the search and 40 is used. Without
            // `have`, a target before the first picture would yield nothing. A target past the end
            // gives the last picture decoded.
            if (have && t != AV_NOPTS_VALUE && t > target + slack) {
                done = true;
                av_frame_unref(frame);
                break;
            }
            // av_frame_move_ref does not release what its destination holds, so the older picture
            // has to go first.
            av_frame_unref(kept);
            av_frame_move_ref(kept, frame);
            have = true;
        }
        // While packets remain, the inner loop normally ends with EAGAIN, a request for more
        // input. EOF comes when draining has handed out the last picture.
        if (draining && ret == AVERROR_EOF)
            done = true;
    }
    bool ok = have && ToRgb(kept, av_guess_sample_aspect_ratio(fmt, stream, kept), out);
    if (!ok)
        *error = "cannot decode the picture at that time in " + path;
    // These free functions accept null, so a failed allocation above can come through here as
    // well.
    av_frame_free(&kept);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return ok;
}

StillPicture StackPictures(const StillPicture& picture, const StillPicture& strip)
{
    StillPicture out = picture;
    // Rows can be appended only at equal width: 1920x1080 with a 1920x60 strip gives 1920x1140. A
    // strip of another width is left out and the picture returned alone.
    if (strip.width == picture.width) {
        out.height += strip.height;
        out.rgb.insert(out.rgb.end(), strip.rgb.begin(), strip.rgb.end());
    }
    return out;
}

bool WritePng(const std::string& path, const StillPicture& picture, std::string* written,
              std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!enc) {
        *error = "no PNG encoder";
        return false;
    }
    enc->width = picture.width;
    enc->height = picture.height;
    enc->pix_fmt = AV_PIX_FMT_RGB24;
    enc->time_base = AVRational{1, 25};
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bool ok = false;
    if (frame && pkt && avcodec_open2(enc, codec, nullptr) >= 0) {
        frame->width = picture.width;
        frame->height = picture.height;
        frame->format = AV_PIX_FMT_RGB24;
        // Borrowed from `picture`, not copied; as the frame has no buffer reference, freeing it
        // leaves the pixels alone.
        frame->data[0] = const_cast<uint8_t*>(picture.rgb.data());
        frame->linesize[0] = picture.width * 3;
        // The null frame tells the encoder that no more pictures follow, so it gives out the
        // packet even if it buffers.
        if (avcodec_send_frame(enc, frame) >= 0 && avcodec_send_frame(enc, nullptr) >= 0 &&
            avcodec_receive_packet(enc, pkt) >= 0) {
            // A temporary name in the same folder keeps a half-written PNG from appearing under
            // the final name, and the move stays within one file system. mkstemp puts the real
            // name into `part`.
            std::string part = path + ".XXXXXX";
            const int fd = mkstemp(part.data());
            FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
            // fdopen takes over the descriptor only when it succeeds; otherwise it must be closed
            // here.
            if (fd >= 0 && !f)
                ::close(fd);
            ok = f && std::fwrite(pkt->data, 1, pkt->size, f) == static_cast<size_t>(pkt->size);
            // Buffered bytes may be written only now, so a full disk can first show here, and the
            // file must not be placed before this check.
            if (f && std::fclose(f) != 0)
                ok = false;
            if (ok)
                ok = PlaceWithoutReplacing(part, path, written);
            if (!ok) {
                *error = "cannot write " + path + ": " + std::strerror(errno);
                if (fd >= 0)
                    std::remove(part.c_str());
            }
        } else {
            *error = "cannot encode the PNG";
        }
    } else {
        *error = "cannot start the PNG encoder";
    }
    frame->data[0] = nullptr;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    return ok;
}

std::string StillFileName(const std::string& clip_path, int64_t pts_us)
{
    const size_t slash = clip_path.find_last_of('/');
    std::string base = slash == std::string::npos ? clip_path : clip_path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    // A path that ends in a slash leaves no name.
    if (base.empty())
        base = "wayloom";
    // Cut to milliseconds, not rounded, with negative times as 0: 3723456789 us gives
    // "_01-02-03.456.png".
    const int64_t ms = pts_us > 0 ? pts_us / 1000 : 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "_%02lld-%02lld-%02lld.%03lld.png",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return base + buf;
}

bool StillFolder(std::string* folder, std::string* error)
{
    *folder = AfxPicturesFolder() + "/Wayloom";
    // The folder and its parents, made when missing.
    for (size_t p = 1; p != std::string::npos; p = folder->find('/', p + 1))
        mkdir(folder->substr(0, p).c_str(), 0755);
    // The loop stops at the last slash, so the final folder is made here. mkdir also fails on
    // folders that exist, so the stat below decides.
    mkdir(folder->c_str(), 0755);
    struct stat st;
    if (stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "cannot make the folder " + *folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

StillPicture WithTextUnder(const StillPicture& picture, const std::string& text)
{
    // A 48th of the width, but at least 12: 1920 gives 40, while 320 would give 6 and gets 12.
    const int font_px = picture.width / 48 > 12 ? picture.width / 48 : 12;
    const TextStrip strip = AfxRenderTextStrip(text, picture.width, font_px);
    StillPicture under;
    under.width = strip.width;
    under.height = strip.height;
    under.rgb = strip.rgb;
    return StackPictures(picture, under);
}

bool SaveStill(const std::string& clip_path, int64_t pts_us, const std::string& text,
               std::string* saved, std::string* error)
{
    StillPicture picture;
    // Decoded before any folder is made, so an unreadable clip leaves none behind.
    if (!DecodePictureAt(clip_path, pts_us, &picture, error))
        return false;
    std::string folder;
    if (!StillFolder(&folder, error))
        return false;
    // Without a text the strip shows the file name, drawn before WritePng settles the final one,
    // so a "-2" added there is not in it.
    return WritePng(folder + "/" + StillFileName(clip_path, pts_us),
                    WithTextUnder(picture, text.empty() ? StillFileName(clip_path, pts_us) : text),
                    saved, error);
}
