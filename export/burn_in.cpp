/*
 * Re-encodes a video to MP4 with a line of telemetry text at the foot of the picture and, when
 * asked for, another channel as an inset and a drawing of the track. A picture goes from the
 * decoder, with its line attached as metadata, through the filter graph, gets the track drawn in
 * and goes to the encoder; sound packets are copied as they are. One Job holds the state of a run,
 * and its destructor cleans up on each way out. Set-up runs in a fixed order: decoder, inset,
 * filters, encoder, output streams, header. The result is written to a temporary file and
 * committed at the end.
 */
#include "burn_in.h"

#include "media/media_open.h"
#include "gps/telemetry.h"
#include "gps/telemetry_text.h"
#include "inset_feed.h"
#include "output_file.h"
#include "track_drawing.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace
{
// Telemetry is looked up in microseconds, so stream times are converted to this base first.
constexpr AVRational kMicros = {1, 1000000};
// The frame metadata key drawtext reads the line from.
constexpr const char* kLineKey = "wayloom_line";

std::string av_text(int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
    media_error_text(err, text, sizeof text);
    return text;
}

// Everything one run holds; freed in one place.
struct Job {
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVCodecContext* dec = nullptr;
    AVCodecContext* enc = nullptr;
    AVFilterGraph* graph = nullptr;
    AVFilterContext* src = nullptr;
    AVFilterContext* sink = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* filtered = nullptr;
    // Holds the temporary name that is written to until the commit.
    OutputFile file;
    // The inset: the other channel's cut, fed to the filters as far as the
    // picture being drawn.
    InsetFeed inset;
    // The track's drawing, when asked for.
    const TelemetryTrack* telemetry = nullptr;
    bool track_map = false;
    TrackDrawing drawing;
    int video = -1;
    std::vector<int> map; // input stream -> output stream, -1 left out
    int out_video = -1;
    int64_t last_pts = AV_NOPTS_VALUE; // the last picture's time given to the encoder
    bool header = false;
    // Also runs on a half-built Job: FFmpeg's free calls accept null. The output's I/O context is
    // closed before the format context that points to it is freed, and the temporary file is
    // closed by then when it is abandoned.
    ~Job()
    {
        inset_feed_close(&inset);
        av_frame_free(&filtered);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avfilter_graph_free(&graph);
        avcodec_free_context(&enc);
        avcodec_free_context(&dec);
        if (out) {
            avio_closep(&out->pb);
            avformat_free_context(out);
        }
        avformat_close_input(&in);
        output_file_abandon(&file);
    }
};

// Needs the decoder open, and the inset opened if there is one. Returns 0 or more on success, a
// negative AVERROR otherwise.
int setup_filters(Job* j)
{
    const AVStream* st = j->in->streams[j->video];
    j->graph = avfilter_graph_alloc();
    if (!j->graph)
        return AVERROR(ENOMEM);
    char args[256];
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", j->dec->width,
                  j->dec->height, j->dec->pix_fmt, st->time_base.num, st->time_base.den,
                  j->dec->sample_aspect_ratio.num,
                  j->dec->sample_aspect_ratio.den ? j->dec->sample_aspect_ratio.den : 1);
    int ret = avfilter_graph_create_filter(&j->src, avfilter_get_by_name("buffer"), "in", args,
                                           nullptr, j->graph);
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&j->sink, avfilter_get_by_name("buffersink"), "out",
                                           nullptr, nullptr, j->graph);
    // Whether this source exists decides the shape of the graph further down.
    if (ret >= 0 && j->inset.dec)
        ret = avfilter_graph_create_filter(&j->inset.src, avfilter_get_by_name("buffer"), "ins",
                                           inset_feed_source_args(j->inset).c_str(), nullptr,
                                           j->graph);
    if (ret < 0)
        return ret;
    // The line sits at the foot of the picture on a dark band, its size a
    // share of the picture's height so that it reads the same at any size,
    // and small enough for its some 70 characters to fit across.
    const int size = std::max(6, std::min(j->dec->height / 28, j->dec->width / 48));
    // For 1920x1080 the size is min(38, 40) = 38, the box border 12 and the left margin 19. The
    // escaped colon keeps the graph parser from ending the text option there, and drawtext looks
    // the key up anew for each picture. The closing format=yuv420p gives draw_track its three
    // planes.
    char text[512];
    std::snprintf(text, sizeof text,
                  "drawtext=text='%%{metadata\\:%s}':fontsize=%d:fontcolor=white:box=1:"
                  "boxcolor=black@0.6:boxborderw=%d:x=%d:y=h-th-%d,format=yuv420p",
                  kLineKey, size, size / 3, size / 2, size);
    // The inset: a quarter of the picture's width, framed white, in the top
    // right corner; it leaves when the other channel ends (no frozen picture).
    char desc[1024];
    // At 1920 wide the inset is scaled to 480, and padding adds 2 pixels on each side for the
    // frame. Clearing the lowest bit keeps the width even (1366 / 4 = 341 becomes 340), and -2
    // picks an even height in proportion.
    if (j->inset.src)
        std::snprintf(desc, sizeof desc,
                      "[ins]scale=%d:-2,pad=iw+4:ih+4:2:2:color=white[small];"
                      "[in][small]overlay=x=W-w-%d:y=%d:eof_action=pass,%s[out]",
                      std::max(16, j->dec->width / 4) & ~1, size / 2, size / 2, text);
    else
        std::snprintf(desc, sizeof desc, "[in]%s[out]", text);
    // The names are seen from the existing graph: outputs lists the sources whose pictures enter
    // the description at [in] and [ins], inputs the sink that takes its [out].
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    AVFilterInOut* second = j->inset.src ? avfilter_inout_alloc() : nullptr;
    if (!outputs || !inputs || (j->inset.src && !second)) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&second);
        return AVERROR(ENOMEM);
    }
    // The lists free their names, so these must be allocated copies and not literals.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = j->src;
    if (second) {
        second->name = av_strdup("ins");
        second->filter_ctx = j->inset.src;
        outputs->next = second;
    }
    inputs->name = av_strdup("out");
    inputs->filter_ctx = j->sink;
    // The parser consumes the lists and may leave entries in them, so both are freed whether it
    // succeeds or fails.
    ret = avfilter_graph_parse_ptr(j->graph, desc, &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    // Settles sizes, formats and time bases on the links; open_encoder reads them from the sink
    // afterwards.
    if (ret >= 0)
        ret = avfilter_graph_config(j->graph, nullptr);
    return ret;
}

// Draws the track and the vehicle's place into a picture the filters gave.
int draw_track(Job* j, AVFrame* f)
{
    // The buffers may be shared with other references, so drawing in place needs a copy of our own
    // first.
    int ret = av_frame_make_writable(f);
    if (ret < 0)
        return ret;
    bool has_place = false;
    float x = 0, y = 0;
    if (f->pts != AV_NOPTS_VALUE) {
        // The time is still on the sink's clock here, as drain_filters calls this before
        // converting it to the encoder's.
        const int64_t t_us = av_rescale_q(f->pts, av_buffersink_get_time_base(j->sink), kMicros);
        const Telemetry m = gps_telemetry_at(*j->telemetry, t_us);
        if (m.valid) {
            export_track_drawing_place(j->drawing, m.latitude, m.longitude, &x, &y);
            has_place = true;
        }
    }
    PlanarPicture p;
    for (int k = 0; k < 3; ++k) {
        p.plane[k] = f->data[k];
        p.stride[k] = f->linesize[k];
    }
    p.width = f->width;
    p.height = f->height;
    // Half the text size worked out in setup_filters, at least 4: 19 pixels for 1920x1080, the
    // same margin as the inset's.
    const int margin = std::max(4, std::min(f->height / 28, f->width / 48) / 2);
    export_draw_track(j->drawing, has_place, x, y, margin, margin, &p);
    return 0;
}

// Runs after setup_filters, because size, format and pixel aspect come from the sink, not from the
// decoder. An FFmpeg built without libx264 ends here with an error.
int open_encoder(Job* j, const BurnInOptions& o)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return AVERROR_ENCODER_NOT_FOUND;
    j->enc = avcodec_alloc_context3(codec);
    if (!j->enc)
        return AVERROR(ENOMEM);
    j->enc->width = av_buffersink_get_w(j->sink);
    j->enc->height = av_buffersink_get_h(j->sink);
    j->enc->pix_fmt = AVPixelFormat(av_buffersink_get_format(j->sink));
    j->enc->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(j->sink);
    // A constant-rate source is encoded on its frame clock, as x264 expects
    // (its rate control counts frames); any other on the stream's clock. The
    // clock is the stream's own frame rate, not its average: a cut across
    // two clips has a gap at the join, which pulls the average below the
    // rate, and on that slower clock two pictures could fall on one tick.
    const AVRational rate = j->in->streams[j->video]->r_frame_rate;
    // At 30000/1001 frames a second one tick is 1001/30000 s, so a picture at 3003 on a 90 kHz
    // clock lands on tick 1. A missing rate, or one above 240, falls back to the sink's clock.
    const bool steady = rate.num > 0 && rate.den > 0 && av_q2d(rate) <= 240;
    j->enc->framerate = steady ? rate : j->in->streams[j->video]->avg_frame_rate;
    j->enc->time_base = steady ? av_inv_q(rate) : av_buffersink_get_time_base(j->sink);
    j->enc->thread_count = o.threads;
    // MP4 keeps the codec's headers in the file header, not in the stream; the flag only works if
    // set before the encoder is opened.
    if (j->out->oformat->flags & AVFMT_GLOBALHEADER)
        j->enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Opening takes out the options it knows and leaves the rest, so the dictionary is freed in
    // either case.
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "preset", o.preset.c_str(), 0);
    av_dict_set_int(&opts, "crf", o.crf, 0);
    const int ret = avcodec_open2(j->enc, codec, &opts);
    av_dict_free(&opts);
    return ret;
}

// Writes out the packets the encoder has ready. Running dry (EAGAIN) and the end after a flush
// (EOF) both count as success.
int write_encoded(Job* j)
{
    int ret;
    while ((ret = avcodec_receive_packet(j->enc, j->pkt)) >= 0) {
        // The stream's time base is read from the stream itself, since writing the header may have
        // changed it from the one asked for.
        av_packet_rescale_ts(j->pkt, j->enc->time_base, j->out->streams[j->out_video]->time_base);
        j->pkt->stream_index = j->out_video;
        // The muxer takes over the packet's reference even when it fails, so there is no unref
        // here.
        ret = av_interleaved_write_frame(j->out, j->pkt);
        if (ret < 0)
            return ret;
    }
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
}

// Pulls what the filters have and encodes it; `flush` at the end.
int drain_filters(Job* j, bool flush)
{
    int ret;
    while ((ret = av_buffersink_get_frame(j->sink, j->filtered)) >= 0) {
        // Clears the type taken over from the source; left in, it would make the encoder repeat
        // the source's choice of key and other pictures.
        j->filtered->pict_type = AV_PICTURE_TYPE_NONE;
        if (j->track_map && (ret = draw_track(j, j->filtered)) < 0) {
            av_frame_unref(j->filtered);
            return ret;
        }
        if (j->filtered->pts != AV_NOPTS_VALUE) {
            j->filtered->pts = av_rescale_q(j->filtered->pts, av_buffersink_get_time_base(j->sink),
                                            j->enc->time_base);
            // The encoder takes strictly rising times: a picture that falls
            // on its predecessor's tick (a source that is not steady after
            // all) goes one tick on.
            if (j->last_pts != AV_NOPTS_VALUE && j->filtered->pts <= j->last_pts)
                j->filtered->pts = j->last_pts + 1;
            // Kept after the correction, so a run of equal times still rises: 10, 10, 10 becomes
            // 10, 11, 12.
            j->last_pts = j->filtered->pts;
        }
        ret = avcodec_send_frame(j->enc, j->filtered);
        av_frame_unref(j->filtered);
        if (ret < 0 || (ret = write_encoded(j)) < 0)
            return ret;
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
        return ret;
    // A null frame tells the encoder that no more will come; it then hands out the pictures it
    // held back. It takes no frames after that, so flush is for the last call only.
    if (flush) {
        ret = avcodec_send_frame(j->enc, nullptr);
        if (ret < 0)
            return ret;
        return write_encoded(j);
    }
    return 0;
}

// Decodes what the decoder has, draws the line and encodes.
int drain_decoder(Job* j, const TelemetryTrack& t, const ExportControl& control, int64_t length_us)
{
    int ret;
    const AVRational tb = j->in->streams[j->video]->time_base;
    while ((ret = avcodec_receive_frame(j->dec, j->frame)) >= 0) {
        // Uses the decoder's best estimate, which can be there when the picture has no time of its
        // own.
        j->frame->pts = j->frame->best_effort_timestamp;
        const int64_t t_us =
            j->frame->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(j->frame->pts, tb, kMicros);
        // The dictionary copies the text, so the temporary string may go right after the call.
        // Where the telemetry has nothing valid the line is empty.
        av_dict_set(&j->frame->metadata, kLineKey, export_burn_in_line(t, t_us).c_str(), 0);
        // The inset is fed up to this time before the main picture goes in, so the overlay has its
        // partner at hand.
        if ((ret = inset_feed_until(&j->inset, t_us)) < 0) {
            av_frame_unref(j->frame);
            return ret;
        }
        // KEEP_REF makes the filter take its own reference; ours is dropped on the next line
        // whether the call worked or not.
        ret = av_buffersrc_add_frame_flags(j->src, j->frame, AV_BUFFERSRC_FLAG_KEEP_REF);
        av_frame_unref(j->frame);
        if (ret < 0 || (ret = drain_filters(j, false)) < 0)
            return ret;
        if (length_us > 0)
            export_report(control, double(t_us) / double(length_us));
    }
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
}
} // namespace

// Builds the text for one moment. Time, speed and course appear only when known, each followed by
// three spaces; the position closes the line. Without a valid place the text is empty.
std::string export_burn_in_line(const TelemetryTrack& track, int64_t t_us)
{
    const Telemetry m = gps_telemetry_at(track, t_us);
    if (!m.valid)
        return "";
    std::string line;
    if (m.has_utc) {
        // The clock is shown in the machine's local zone, with the offset valid at that moment, so
        // summer time follows the recording's date. If the conversion fails, the offset passed is
        // 0.
        const time_t secs = time_t(m.utc_us / 1000000);
        struct tm tm;
        const bool zone = localtime_r(&secs, &tm) != nullptr;
        line = gps_format_clock(m.utc_us, zone, zone ? tm.tm_gmtoff : 0) + "   ";
    }
    char text[96];
    if (m.has_speed) {
        // From metres per second: 16.7 * 3.6 = 60.12 prints as 60 km/h.
        std::snprintf(text, sizeof text, "%.0f km/h   ", m.speed_mps * 3.6);
        line += text;
    }
    if (m.has_course) {
        std::snprintf(text, sizeof text, "%.0f° %s   ", m.course_deg,
                      gps_compass_point(m.course_deg));
        line += text;
    }
    line += gps_format_latitude(m.latitude) + " " + gps_format_longitude(m.longitude);
    return line;
}

// Values on x264's CRF scale, where a lower number means better quality and a larger file; -1
// marks a name that is not known.
int export_burn_in_quality(const std::string& name)
{
    return name == "high" ? 18 : name == "normal" ? 23 : name == "small" ? 28 : -1;
}

// Returns 0, or -1 with the reason in *error, which must not be null. It works synchronously: what
// control and inset point to is needed only until it returns.
int export_burn_in(const std::string& source, const GpsTrack& track, const BurnInOptions& options,
                   const std::string& out_path, const ExportControl& control, std::string* error,
                   const BurnInInset* inset)
{
    Job j;
    TelemetryTrack telemetry;
    gps_telemetry_build(track, (int64_t(std::time(nullptr)) + 86400) * 1000000, &telemetry);
    // The telemetry is declared after the Job and so is destroyed before it: the Job's destructor
    // must not use this pointer.
    j.telemetry = &telemetry;
    int ret = media_open_input(&j.in, source.c_str(), nullptr, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(j.in, nullptr);
    if (ret < 0) {
        *error = "cannot read " + source + ": " + av_text(ret);
        return -1;
    }
    j.video = av_find_best_stream(j.in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (j.video < 0) {
        *error = source + " has no video stream";
        return -1;
    }
    const AVStream* vs = j.in->streams[j.video];
    const AVCodec* dcodec = avcodec_find_decoder(vs->codecpar->codec_id);
    j.dec = dcodec ? avcodec_alloc_context3(dcodec) : nullptr;
    ret = j.dec ? avcodec_parameters_to_context(j.dec, vs->codecpar) : AVERROR_DECODER_NOT_FOUND;
    if (ret >= 0) {
        // Has to be set before the decoder is opened to take effect.
        j.dec->thread_count = options.threads;
        ret = avcodec_open2(j.dec, dcodec, nullptr);
    }
    if (ret < 0) {
        *error = "cannot burn the line into " + source + ": " + av_text(ret);
        return -1;
    }
    // Comes before setup_filters, which adds the second source only if the inset's decoder is
    // there.
    if (options.inset && inset && !inset->path.empty() &&
        (ret = inset_feed_open(&j.inset, inset->path, inset->shift_us, options.threads)) < 0) {
        *error = "cannot read " + inset->path + ": " + av_text(ret);
        return -1;
    }
    if (options.track_map && !track.fixes.empty()) {
        j.track_map = true;
        // The drawing gets a quarter of the picture's shorter side: 270 for 1920x1080.
        j.drawing = export_track_drawing(track, std::min(j.dec->width, j.dec->height) / 4);
    }
    // The format is named outright, so it does not depend on the ending of the file's name.
    ret = avformat_alloc_output_context2(&j.out, nullptr, "mp4", nullptr);
    if (ret >= 0)
        ret = setup_filters(&j);
    if (ret >= 0)
        ret = open_encoder(&j, options);
    if (ret < 0) {
        *error = "cannot burn the line into " + source + ": " + av_text(ret);
        return -1;
    }
    j.map.assign(j.in->nb_streams, -1);
    for (unsigned i = 0; i < j.in->nb_streams; ++i) {
        const AVStream* is = j.in->streams[i];
        // Sound is copied without decoding, so it is kept only if MP4 can hold its codec; the
        // query's answers for no and for unknown both leave it out.
        const bool sound =
            is->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
            avformat_query_codec(j.out->oformat, is->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1;
        if (int(i) != j.video && !sound) {
            // Lets the demuxer drop these packets itself; the map keeps -1 for the stream.
            j.in->streams[i]->discard = AVDISCARD_ALL;
            continue;
        }
        AVStream* os = avformat_new_stream(j.out, nullptr);
        if (!os) {
            *error = "out of memory";
            return -1;
        }
        j.map[i] = os->index;
        if (int(i) == j.video) {
            j.out_video = os->index;
            avcodec_parameters_from_context(os->codecpar, j.enc);
            os->time_base = j.enc->time_base;
        } else {
            avcodec_parameters_copy(os->codecpar, is->codecpar);
            // The source container's tag may mean nothing in MP4; 0 lets the muxer choose its own.
            os->codecpar->codec_tag = 0;
            os->time_base = is->time_base;
        }
    }
    ret = output_file_begin(&j.file, out_path);
    // The file: prefix keeps a path with a colon in it from being read as a protocol name.
    if (ret == 0)
        ret = avio_open2(&j.out->pb, ("file:" + j.file.temp).c_str(), AVIO_FLAG_WRITE, nullptr,
                         nullptr);
    if (ret >= 0)
        ret = avformat_write_header(j.out, nullptr);
    j.pkt = av_packet_alloc();
    j.frame = av_frame_alloc();
    j.filtered = av_frame_alloc();
    if (ret >= 0 && (!j.pkt || !j.frame || !j.filtered))
        ret = AVERROR(ENOMEM);
    if (ret < 0) {
        *error = "cannot write " + out_path + ": " + av_text(ret);
        return -1;
    }
    // An unknown length becomes 0, and drain_decoder then reports no progress.
    const int64_t length_us = j.in->duration > 0 ? j.in->duration : 0;
    // These only choose the wording of the error after the loop; ret carries the code itself.
    bool write_failed = false, read_failed = false;
    while (ret >= 0) {
        if (export_cancelled(control)) {
            *error = "cancelled";
            return -1;
        }
        ret = av_read_frame(j.in, j.pkt);
        // The end is passed down stage by stage: the decoder gives up its held pictures, the inset
        // is fed to its end, the main source is closed, and last the filters and the encoder are
        // emptied. In another order pictures still held by an earlier stage would be lost.
        if (ret == AVERROR_EOF) {
            ret = avcodec_send_packet(j.dec, nullptr);
            if (ret >= 0)
                ret = drain_decoder(&j, telemetry, control, length_us);
            if (ret >= 0)
                ret = inset_feed_until(&j.inset, INT64_MAX);
            if (ret >= 0)
                ret = av_buffersrc_add_frame_flags(j.src, nullptr, 0);
            if (ret >= 0)
                ret = drain_filters(&j, true);
            write_failed = ret < 0;
            break;
        }
        if (ret < 0) {
            read_failed = true;
            break;
        }
        const int si = j.pkt->stream_index;
        if (si == j.video) {
            // drain_decoder empties the decoder after each packet, so there is room for the next
            // one here.
            ret = avcodec_send_packet(j.dec, j.pkt);
            av_packet_unref(j.pkt);
            if (ret == AVERROR_INVALIDDATA)
                ret = 0; // a damaged picture is skipped
            if (ret >= 0) {
                ret = drain_decoder(&j, telemetry, control, length_us);
                write_failed = ret < 0;
            }
        } else if (si >= 0 && unsigned(si) < j.map.size() && j.map[si] >= 0) {
            av_packet_rescale_ts(j.pkt, j.in->streams[si]->time_base,
                                 j.out->streams[j.map[si]]->time_base);
            j.pkt->stream_index = j.map[si];
            // The byte position belongs to the source file, so it is marked unknown.
            j.pkt->pos = -1;
            ret = av_interleaved_write_frame(j.out, j.pkt);
            write_failed = ret < 0;
        } else {
            av_packet_unref(j.pkt);
        }
    }
    if (ret >= 0) {
        ret = av_write_trailer(j.out);
        // Writes are buffered, so a full disk may show only in the I/O context's error or when
        // closing flushes the rest. Both are checked before the file is committed.
        if (ret >= 0 && j.out->pb->error < 0)
            ret = j.out->pb->error;
        const int closed = avio_closep(&j.out->pb);
        if (ret >= 0)
            ret = closed;
        write_failed = ret < 0;
    }
    // The last point where cancelling still leaves no new output; after the commit the run counts
    // as done.
    if (ret >= 0 && export_cancelled(control)) {
        *error = "cancelled";
        return -1;
    }
    if (ret >= 0)
        ret = output_file_commit(&j.file);
    if (ret < 0) {
        *error = read_failed    ? "cannot read " + source + ": " + av_text(ret)
                 : write_failed ? "cannot write " + out_path + ": " + av_text(ret)
                                : "cannot burn the line into " + source + ": " + av_text(ret);
        return -1;
    }
    export_report(control, 1.0);
    return 0;
}

// Exports the cuts one after another and stops at the first failure; files of cuts already
// finished stay in place.
int export_burn_in_all(const std::vector<BurnInCut>& cuts, const BurnInOptions& options,
                       const ExportControl& control, std::string* error)
{
    struct Share {
        const ExportControl* outer;
        double base, share;
    };
    for (size_t i = 0; i < cuts.size(); ++i) {
        // Maps a cut's own 0 to 1 onto its part of the whole: with two cuts the second has base
        // 0.5 and share 0.5, so 0.4 of it reports 0.7.
        Share share{&control, double(i) / double(cuts.size()), 1.0 / double(cuts.size())};
        ExportControl inner;
        inner.cancel = control.cancel;
        inner.data = &share;
        // The lambda captures nothing and gets its Share through the data pointer; that lives in
        // this pass of the loop, which outlasts the export using it.
        inner.progress = [](void* d, double done) {
            const Share* s = static_cast<const Share*>(d);
            export_report(*s->outer, s->base + s->share * done);
        };
        BurnInInset inset;
        if (cuts.size() > 1) {
            // Each cut gets the next one as its inset and the last gets the first: two cuts show
            // each other, three go 0 to 1, 1 to 2, 2 to 0.
            const BurnInCut& other = cuts[(i + 1) % cuts.size()];
            inset.path = other.path;
            // The difference of the two cuts' zero points: 2 000 000 against 500 000 gives 1 500
            // 000 microseconds.
            inset.shift_us = other.zero_us - cuts[i].zero_us;
        }
        // Stands in for a cut without a track; having no fixes, it also switches the track drawing
        // off.
        static const GpsTrack kNone;
        if (export_burn_in(cuts[i].path, cuts[i].track ? *cuts[i].track : kNone, options,
                           cuts[i].out_path, inner, error, cuts.size() > 1 ? &inset : nullptr) != 0)
            return -1;
    }
    export_report(control, 1.0);
    return 0;
}
