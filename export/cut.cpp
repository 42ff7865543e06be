/*
 * Joins one or more spans of clips into a single MP4 by copying their compressed packets, without
 * decoding, and writes the telemetry beside the pictures. export_cut runs copy_piece over the
 * pieces in order with one shared Writer: the first piece creates the output's streams and header,
 * the later ones must match them. Writer::end_us carries the time reached from one piece to the
 * next, so each is shifted to begin where the one before ended. After the last piece the order is
 * fixed: trailer, close, relabelling of the track's entry, rename. A failure returns early and the
 * Writer's destructor drops the temporary file.
 */
#include "cut.h"

#include "camm_track.h"
#include "media/media_open.h"
#include "output_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace
{
// The cut's clock counts in this unit, while each stream has its own: 180000 ticks of 1/90000 s
// are 2000000 here.
constexpr AVRational kMicros = {1, 1000000};
// A key frame is looked for at most this far before a span's start, for the
// fixes the cut may carry from before the start.
constexpr int64_t kMaxKeyDistanceUs = 60 * 1000000;

std::string av_text(int err)
{
    // Also takes the negative errno values of the file functions, since AVERROR(e) is -e here.
    char text[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
    media_error_text(err, text, sizeof text);
    return text;
}

// Closes the input on each return path; unique_ptr skips the call for null.
struct InputCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// av_packet_free drops the packet's reference to its data as well as the packet.
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The cut being written: the output and the mapping of the first source's
// streams onto it.
struct Writer {
    // Owned; the destructor closes its I/O context and frees it.
    AVFormatContext* out = nullptr;
    OutputFile file;
    // same_streams compares this many streams, which keeps the track's own stream out of the
    // comparison.
    size_t copied = 0; // output streams copied from the sources (the track's comes after)
    int track_stream = -1;
    // Kept across pieces. The lowest value lets the first moment through whatever its time.
    int64_t track_end_us = INT64_MIN; // the time of the track's last sample
    int64_t end_us = 0;               // the end of what has been written, on the cut's clock
    ~Writer()
    {
        // On success the I/O context is already closed and null here, which avio_closep accepts.
        if (out) {
            avio_closep(&out->pb);
            avformat_free_context(out);
        }
        output_file_abandon(&file);
    }
};

// The streams of a source that go into the cut: its main video and every
// sound stream, in the source's order. -1 per stream left out.
std::vector<int> pick_streams(const AVFormatContext* in)
{
    // Negative when there is no video. No index matches then, and copy_piece refuses the clip.
    const int video = av_find_best_stream(const_cast<AVFormatContext*>(in), AVMEDIA_TYPE_VIDEO, -1,
                                          -1, nullptr, 0);
    std::vector<int> map(in->nb_streams, -1);
    int next = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters* p = in->streams[i]->codecpar;
        // For video, data, sound the map is 0, -1, 1: the output indices stay without gaps when a
        // stream is left out.
        if (int(i) == video ||
            (p->codec_type == AVMEDIA_TYPE_AUDIO && p->codec_id != AV_CODEC_ID_NONE))
            map[i] = next++;
    }
    return map;
}

// True when every video and sound stream's parameters are known from the
// header alone.
bool header_complete(const AVFormatContext* in)
{
    // Some formats reveal their streams only as packets are read, so an empty list has to be
    // probed.
    if (in->nb_streams == 0)
        return false;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters* p = in->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO &&
            (p->codec_id == AV_CODEC_ID_NONE || p->width <= 0 || p->height <= 0))
            return false;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO &&
            (p->codec_id == AV_CODEC_ID_NONE || p->sample_rate <= 0 ||
             p->ch_layout.nb_channels <= 0))
            return false;
    }
    return true;
}

const char* kind_name(AVMediaType t)
{
    return t == AVMEDIA_TYPE_VIDEO ? "video" : t == AVMEDIA_TYPE_AUDIO ? "sound" : "data";
}

// Sets up the output streams from the first source. False with *error.
bool open_writer(Writer* w, const AVFormatContext* in, const std::vector<int>& map, bool with_track,
                 const std::string& source, std::string* error)
{
    // Naming the format keeps the choice of muxer independent of the output's file name.
    if (avformat_alloc_output_context2(&w->out, nullptr, "mp4", nullptr) < 0 || !w->out) {
        *error = "out of memory";
        return false;
    }
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (map[i] < 0)
            continue;
        const AVStream* is = in->streams[i];
        // The answer is 1 for a codec the container can hold, 0 for one it cannot and negative
        // when unknown; the last two are both refused before a file is created.
        if (avformat_query_codec(w->out->oformat, is->codecpar->codec_id, FF_COMPLIANCE_NORMAL) !=
            1) {
            *error = source + ": its " + kind_name(is->codecpar->codec_type) + " stream (" +
                     avcodec_get_name(is->codecpar->codec_id) + ") cannot be copied into MP4";
            return false;
        }
        AVStream* os = avformat_new_stream(w->out, nullptr);
        if (!os || avcodec_parameters_copy(os->codecpar, is->codecpar) < 0) {
            *error = "out of memory";
            return false;
        }
        // The tag belongs to the source's container and may not be valid in MP4; 0 lets the muxer
        // pick its own.
        os->codecpar->codec_tag = 0;
        // A wish only: avformat_write_header may choose another time base, so emit reads the
        // stream's value again for each packet.
        os->time_base = is->time_base;
        os->disposition = is->disposition;
        ++w->copied;
        if (const AVDictionaryEntry* lang = av_dict_get(is->metadata, "language", nullptr, 0))
            av_dict_set(&os->metadata, "language", lang->value, 0);
    }
    if (with_track) {
        AVStream* ts = avformat_new_stream(w->out, nullptr);
        if (!ts) {
            *error = "out of memory";
            return false;
        }
        ts->codecpar->codec_type = AVMEDIA_TYPE_DATA;
        ts->codecpar->codec_id = AV_CODEC_ID_BIN_DATA;
        ts->codecpar->codec_tag = MKTAG('g', 'p', 'm', 'd');
        // flush_track stamps its packets in microseconds without rescaling and relies on this time
        // base.
        ts->time_base = kMicros;
        w->track_stream = ts->index;
    }
    return true;
}

// Whether a later clip's streams match the cut's, so its packets continue it.
bool same_streams(const Writer& w, const AVFormatContext* in, const std::vector<int>& map)
{
    // Counts the clip's copied streams. More than the cut has fail inside the loop, fewer fail at
    // the final comparison.
    size_t n = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (map[i] < 0)
            continue;
        if (n >= w.copied)
            return false;
        const AVCodecParameters* a = w.out->streams[n++]->codecpar;
        const AVCodecParameters* b = in->streams[i]->codecpar;
        if (a->codec_type != b->codec_type || a->codec_id != b->codec_id || a->width != b->width ||
            a->height != b->height || a->sample_rate != b->sample_rate)
            return false;
    }
    return n == w.copied;
}

bool source_unchanged(const std::string& path, const struct stat& before, std::string* error)
{
    // Looked up by path, so a different file put under the same name shows as another inode even
    // when size and time agree.
    struct stat now;
    if (stat(path.c_str(), &now) != 0) {
        *error = path + ": the file went away during the export";
        return false;
    }
    if (now.st_ino != before.st_ino || now.st_size != before.st_size ||
        now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
        *error = path + ": the file changed during the export";
        return false;
    }
    return true;
}

int write_packet(Writer* w, AVPacket* pkt, const std::string& out_path, std::string* error)
{
    // Takes over the packet's data and leaves the packet blank, even on failure. Callers must read
    // what they need from it beforehand.
    const int ret = av_interleaved_write_frame(w->out, pkt);
    if (ret < 0)
        *error = "cannot write " + out_path + ": " + av_text(ret);
    return ret;
}

// One sample of the cut's track: the records of one moment on the cut's
// clock, and what they hold for CutResult::track.
struct TrackMoment {
    // No two moments of a plan share a time.
    int64_t t_us = 0;
    std::vector<uint8_t> records;
    bool has_fix = false;
    GpsFix fix;
    GpsMotion motion;
    // Tells a track without motion data from a fix whose motion is merely unknown, so the result
    // gets no motion list it did not have.
    bool has_motion = false;
    std::vector<AccelSample> accel;
};

// The fixes and readings of `track` in [from_us, to_us) of its clip's
// clock, moved onto the cut's clock (by base_us - from_us), as the samples
// of the cut's track in time order: one per moment, a fix and the readings
// of the same microsecond together; one fix a moment (a second one would be
// read back at the same time). Pure.
std::vector<TrackMoment> plan_track(const GpsTrack& track, int64_t from_us, int64_t to_us,
                                    int64_t base_us)
{
    // The span's fixes already count from from_us, so below only base_us is added. A fix at 12.5 s
    // with from_us at 10 s and base_us at 60 s lands at 62.5 s.
    const GpsTrack span = export_track_span(track, from_us, to_us);
    std::vector<std::pair<int64_t, size_t>> accel; // cut time, index
    for (size_t k = 0; k < track.accel.size(); ++k) {
        // Rounded to whole microseconds so that a reading can be compared for equality with a
        // fix's integer time.
        const int64_t t_us = int64_t(std::llround(track.accel[k].time_s * 1e6));
        if (t_us >= from_us && t_us < to_us)
            accel.emplace_back(t_us - from_us + base_us, k);
    }
    // The merge below needs the readings in time order; the stable sort keeps readings of the same
    // moment in their original order.
    std::stable_sort(accel.begin(), accel.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<TrackMoment> plan;
    size_t i = 0, k = 0;
    // Merges the two lists by taking the earlier head each time. Fixes at 0 and 1 s with readings
    // at 0, 0.5 and 1 s give three moments, the first and last holding both kinds.
    while (i < span.fixes.size() || k < accel.size()) {
        int64_t t = INT64_MAX;
        if (i < span.fixes.size())
            t = span.fixes[i].time_us + base_us;
        if (k < accel.size())
            t = std::min(t, accel[k].first);
        TrackMoment m;
        m.t_us = t;
        for (; i < span.fixes.size() && span.fixes[i].time_us + base_us == t; ++i) {
            // A second fix of the moment is passed over, but the index still advances.
            if (m.has_fix)
                continue;
            m.has_fix = true;
            m.fix = span.fixes[i];
            // The moved time is what CutResult::track reports; the UTC stays as recorded.
            m.fix.time_us = t;
            m.has_motion = !span.motion.empty();
            m.motion = gps_track_motion(span, i);
            export_camm_record(m.fix, m.motion, &m.records);
        }
        for (; k < accel.size() && accel[k].first == t; ++k) {
            AccelSample a = track.accel[accel[k].second];
            export_camm_accel_record(a, &m.records);
            // Takes the sample's time, so the reported reading agrees with the track as written.
            a.time_s = double(t) / 1e6;
            m.accel.push_back(a);
        }
        plan.push_back(std::move(m));
    }
    return plan;
}

// Writes the moments of `plan` from *next on whose time is at most
// `until_us` and whose end is known: the next moment's time, or `end_us`
// for the last one when `end_us` is given (>= 0). Moments at or after
// end_us are left out. False with result->error.
bool flush_track(Writer* w, const std::vector<TrackMoment>& plan, size_t* next, int64_t until_us,
                 int64_t end_us, const std::string& out_path, CutResult* result)
{
    // *next outlives the call, so each picture resumes where the one before stopped.
    for (; *next < plan.size(); ++*next) {
        const TrackMoment& m = plan[*next];
        if (m.t_us > until_us || (end_us >= 0 && m.t_us >= end_us))
            break;
        const bool last = *next + 1 == plan.size();
        // The last moment's length depends on the piece's end, so it waits for the final call that
        // gives end_us.
        if (last && end_us < 0)
            break;
        // A moment not after the track's last (a piece's start before the
        // end of the one before) would be read back out of order.
        if (m.t_us <= w->track_end_us)
            continue;
        // With moments at 0 and 1000000 the first lasts 1000000. The last, with end_us at 1400000,
        // lasts 400000.
        int64_t after = last ? end_us : plan[*next + 1].t_us;
        if (end_us >= 0)
            after = std::min(after, end_us);
        Packet tp(av_packet_alloc());
        if (!tp || av_new_packet(tp.get(), int(m.records.size())) < 0) {
            result->error = "out of memory";
            return false;
        }
        std::memcpy(tp->data, m.records.data(), m.records.size());
        tp->stream_index = w->track_stream;
        tp->pts = tp->dts = m.t_us;
        // At least one microsecond, so that no sample has a zero or negative duration.
        tp->duration = std::max<int64_t>(1, after - m.t_us);
        // Each sample can be read without the ones before it.
        tp->flags |= AV_PKT_FLAG_KEY;
        if (write_packet(w, tp.get(), out_path, &result->error) < 0)
            return false;
        w->track_end_us = m.t_us;
        if (m.has_fix) {
            gps_fix_add(&result->track, static_cast<const GpsFix&>(m.fix));
            if (m.has_motion) {
                // Fixes from an earlier piece without motion get default entries here, so that an
                // index means the same fix in both lists.
                result->track.motion.resize(result->track.fixes.size() - 1);
                result->track.motion.push_back(m.motion);
            }
        }
        result->track.accel.insert(result->track.accel.end(), m.accel.begin(), m.accel.end());
    }
    return true;
}

// Copies one piece. `first` sets the cut's start. False with *error.
bool copy_piece(Writer* w, const ExportPiece& piece, bool first, double progress_base,
                double progress_share, const std::string& out_path, const ExportControl& control,
                CutResult* result)
{
    std::string* error = &result->error;
    struct stat at_open;
    AVFormatContext* raw = nullptr;
    int ret = media_open_input(&raw, piece.path.c_str(), nullptr, nullptr);
    // Takes ownership only of an input that was opened.
    Input in(ret >= 0 ? raw : nullptr);
    // A remux needs only the streams' parameters: when the container's header
    // gave them all (MP4 and MOV do), nothing is decoded to find them.
    if (ret >= 0 && !header_complete(in.get()))
        ret = avformat_find_stream_info(in.get(), nullptr);
    if (ret < 0) {
        *error = "cannot read " + piece.path + ": " + av_text(ret);
        return false;
    }
    // The reference for source_unchanged, which looks again after the last packet has been read.
    if (stat(piece.path.c_str(), &at_open) != 0) {
        *error = piece.path + ": the file went away during the export";
        return false;
    }
    const std::vector<int> map = pick_streams(in.get());
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        *error = piece.path + " has no video stream";
        return false;
    }
    if (first) {
        // The streams must exist before the header is written, so the first piece decides for the
        // whole cut. The real start is not known yet, only that it may lie before from_us. For a
        // span from 100 s, a fix at 45 s already counts, as the limit is 40 s.
        bool with_track = false;
        if (piece.track) {
            for (const GpsFix& f : piece.track->fixes)
                with_track |= f.time_us >= piece.from_us - kMaxKeyDistanceUs;
            for (const AccelSample& a : piece.track->accel)
                with_track |= a.time_s * 1e6 >= double(piece.from_us - kMaxKeyDistanceUs);
        }
        if (!open_writer(w, in.get(), map, with_track, piece.path, error))
            return false;
        // The temporary name exists only after this call, so the output is opened after it. The
        // "file:" prefix keeps a colon in the path from being read as a protocol.
        int err = output_file_begin(&w->file, out_path);
        if (err == 0)
            err = avio_open2(&w->out->pb, ("file:" + w->file.temp).c_str(), AVIO_FLAG_WRITE,
                             nullptr, nullptr);
        if (err < 0) {
            *error = "cannot write " + out_path + ": " + av_text(err);
            return false;
        }
        // Settles the output's time bases, so it has to come before the first packet.
        err = avformat_write_header(w->out, nullptr);
        if (err < 0) {
            *error = "cannot write " + out_path + ": " + av_text(err);
            return false;
        }
    } else if (!same_streams(*w, in.get(), map)) {
        *error = piece.path + ": its streams differ from those of the clip before; it cannot "
                              "continue the same cut";
        return false;
    }
    // Lets the demuxer drop the packets of streams left out of the cut.
    for (unsigned i = 0; i < in->nb_streams; ++i)
        in->streams[i]->discard = map[i] >= 0 ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVRational vtb = in->streams[video]->time_base;
    if (piece.from_us > 0) {
        const int64_t target = av_rescale_q(piece.from_us, kMicros, vtb);
        // Goes back to a key frame at or before the target, since copied pictures cannot be
        // decoded from between two key frames. The cut may therefore begin earlier than asked.
        ret = av_seek_frame(in.get(), video, target, AVSEEK_FLAG_BACKWARD);
        if (ret < 0) {
            *error = "cannot read " + piece.path + ": " + av_text(ret);
            return false;
        }
    }
    // Until the key frame is found the start is unknown; sound read before
    // it waits here.
    std::vector<Packet> waiting;
    bool started = false;
    int64_t start_us = 0; // the piece's start on its own clock
    // Where this piece begins on the cut's clock: 0 for the first, the end of the one before for
    // the others.
    const int64_t base_us = w->end_us;
    std::vector<bool> done(in->nb_streams, false);
    // Counts the copied streams that have not reached the span's end yet.
    size_t open_streams = 0;
    for (int m : map)
        open_streams += m >= 0;
    // Starts at base_us, so the end cannot fall before the piece's start.
    int64_t piece_end_us = base_us;
    std::vector<TrackMoment> plan;
    size_t planned = 0;
    Packet pkt(av_packet_alloc());
    if (!pkt) {
        *error = "out of memory";
        return false;
    }
    // Moves a packet from the clip's clock to the cut's and writes it. With start_us at 10 s and
    // base_us at 60 s, a picture at 12 s goes to 62 s. In ticks of 1/90000 s the shift is 900000 -
    // 5400000 = -4500000, and 1080000 becomes 5580000. Both timestamps get the same shift, which
    // keeps the distance between decoding and showing.
    auto emit = [&](AVPacket* p) -> bool {
        const AVStream* is = in->streams[p->stream_index];
        AVStream* os = w->out->streams[map[p->stream_index]];
        const int64_t shift = av_rescale_q(start_us, kMicros, is->time_base) -
                              av_rescale_q(base_us, kMicros, is->time_base);
        if (p->pts != AV_NOPTS_VALUE)
            p->pts -= shift;
        if (p->dts != AV_NOPTS_VALUE)
            p->dts -= shift;
        av_packet_rescale_ts(p, is->time_base, os->time_base);
        // Read before the write, which blanks the packet.
        const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        if (ts != AV_NOPTS_VALUE) {
            const int64_t t_us = av_rescale_q(ts, os->time_base, kMicros);
            piece_end_us =
                std::max(piece_end_us, t_us + av_rescale_q(p->duration, os->time_base, kMicros));
            if (is->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                result->picture_us.push_back(t_us);
        }
        p->stream_index = os->index;
        // The byte position in the source means nothing in the output.
        p->pos = -1;
        return write_packet(w, p, out_path, error) >= 0;
    };
    for (;;) {
        // Tested once per packet, so a cancel takes effect within one read and write.
        if (export_cancelled(control)) {
            *error = "cancelled";
            return false;
        }
        ret = av_read_frame(in.get(), pkt.get());
        if (ret == AVERROR_EOF)
            break;
        if (ret < 0) {
            *error = "cannot read " + piece.path + ": " + av_text(ret);
            return false;
        }
        const int si = pkt->stream_index;
        // Covers the streams left out and those already past the span's end.
        if (si < 0 || unsigned(si) >= in->nb_streams || map[si] < 0 || done[si]) {
            av_packet_unref(pkt.get());
            continue;
        }
        const AVStream* is = in->streams[si];
        // Either timestamp stands in for the other; a packet with neither cannot be placed and is
        // dropped.
        const int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        const int64_t dts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        if (pts == AV_NOPTS_VALUE) {
            av_packet_unref(pkt.get());
            continue;
        }
        const int64_t pts_us = av_rescale_q(pts, is->time_base, kMicros);
        const int64_t dts_us = av_rescale_q(dts, is->time_base, kMicros);
        // Decides by decoding time, which does not go back within a stream, so nothing after this
        // packet can belong to the span. The time of showing would not do: with reordered pictures
        // an earlier one may follow a later one.
        if (dts_us >= piece.to_us) {
            done[si] = true;
            av_packet_unref(pkt.get());
            // Ends the reading as soon as all copied streams are done, without going through the
            // rest of the clip.
            if (--open_streams == 0)
                break;
            continue;
        }
        if (!started) {
            if (si != video) {
                // The clone holds its own reference to the data, so the reused packet can be
                // emptied at once.
                waiting.emplace_back(av_packet_clone(pkt.get()));
                av_packet_unref(pkt.get());
                continue;
            }
            // Pictures before the first key frame depend on ones that are not in the cut.
            if (!(pkt->flags & AV_PKT_FLAG_KEY)) {
                av_packet_unref(pkt.get());
                continue;
            }
            started = true;
            // The key frame's time, not from_us, becomes the piece's zero for pictures, sound and
            // track alike.
            start_us = pts_us;
            // Tells the caller where on the first clip's clock the cut really begins.
            if (first)
                result->start_us = start_us;
            // The track of the piece, written beside its pictures as they go.
            if (w->track_stream >= 0 && piece.track)
                plan = plan_track(*piece.track, start_us, piece.to_us, base_us);
            for (Packet& p : waiting)
                if (p &&
                    av_rescale_q(p->pts != AV_NOPTS_VALUE ? p->pts : p->dts,
                                 in->streams[p->stream_index]->time_base, kMicros) >= start_us &&
                    !emit(p.get()))
                    return false;
            waiting.clear();
        }
        // Passes over single packets without closing their stream. With the end at 10 s, a picture
        // shown at 10.04 s but decoded at 9.96 s is left out, while one after it shown at 9.98 s
        // still goes in. Sound from before the starting picture is dropped too.
        if (pts_us >= piece.to_us || (si != video && pts_us < start_us)) {
            av_packet_unref(pkt.get());
            continue;
        }
        const bool ok = emit(pkt.get());
        av_packet_unref(pkt.get());
        if (!ok)
            return false;
        // The track's samples up to this picture go in beside it.
        if (si == video && planned < plan.size() &&
            !flush_track(w, plan, &planned, pts_us - start_us + base_us, -1, out_path, result))
            return false;
        // At least 1, so the division below is defined. Halfway through a piece with base 0.5 and
        // share 0.25 the report is 0.625.
        const double span = double(std::max<int64_t>(1, piece.to_us - start_us));
        export_report(control, progress_base + progress_share * double(pts_us - start_us) / span);
    }
    // Reached when the clip or the span ended before a key frame turned up.
    if (!started) {
        *error = piece.path + ": no picture to start from in the span";
        return false;
    }
    // Checked after the last read, because a clip rewritten meanwhile could have supplied packets
    // from two different contents.
    if (!source_unchanged(piece.path, at_open, error))
        return false;
    // The rest of the track, up to the piece's end.
    if (!flush_track(w, plan, &planned, INT64_MAX, piece_end_us, out_path, result))
        return false;
    // The latest end among the streams: pictures ending at 60.00 s and sound at 60.02 s make the
    // next piece begin at 60.02 s.
    w->end_us = piece_end_us;
    return true;
}
} // namespace

GpsTrack export_track_span(const GpsTrack& track, int64_t from_us, int64_t to_us)
{
    GpsTrack out;
    // The accelerometer readings are not carried over; plan_track takes them from the original
    // track.
    out.source = track.source;
    for (size_t i = 0; i < track.fixes.size(); ++i) {
        const GpsFix& f = track.fixes[i];
        // The start belongs to the span and the end does not, so two adjoining spans do not share
        // a fix.
        if (f.time_us < from_us || f.time_us >= to_us)
            continue;
        GpsFix moved = f;
        moved.time_us = f.time_us - from_us;
        out.fixes.push_back(moved);
        if (!track.motion.empty()) {
            // Keeps each motion at its fix's index, with i being the index in the original track.
            out.motion.resize(out.fixes.size() - 1);
            out.motion.push_back(gps_track_motion(track, i));
        }
    }
    return out;
}

int export_cut(const std::vector<ExportPiece>& pieces, const std::string& out_path,
               const ExportControl& control, CutResult* result)
{
    *result = CutResult();
    if (pieces.empty()) {
        result->error = "nothing to cut";
        return -1;
    }
    // The final rename would replace the clip, so this is refused before anything is opened.
    for (const ExportPiece& p : pieces)
        if (output_same_file(p.path, out_path)) {
            result->error = out_path + " is one of the clips being cut; choose another name";
            return -1;
        }
    // Lives until the return, so each failure below closes the output and abandons the temporary
    // file.
    Writer w;
    double total = 0;
    // At least 1 per piece, which keeps the total above zero. Pieces of 30 s and 10 s get shares
    // of 0.75 and 0.25.
    for (const ExportPiece& p : pieces)
        total += double(std::max<int64_t>(1, p.to_us - p.from_us));
    double base = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double share =
            double(std::max<int64_t>(1, pieces[i].to_us - pieces[i].from_us)) / total;
        if (!copy_piece(&w, pieces[i], i == 0, base, share, out_path, control, result))
            return -1;
        base += share;
    }
    // Writes out the packets still queued for interleaving, then completes the file's index.
    int ret = av_write_trailer(w.out);
    // Buffered output can fail after the call that filled the buffer returned, so the stored error
    // is checked too.
    if (ret >= 0 && w.out->pb && w.out->pb->error < 0)
        ret = w.out->pb->error;
    // Closed before the relabelling, which opens the file by name and needs all of it on disk. An
    // earlier error takes precedence over the one from closing.
    const int closed = avio_closep(&w.out->pb);
    if (ret >= 0)
        ret = closed;
    if (ret < 0) {
        result->error = "cannot write " + out_path + ": " + av_text(ret);
        return -1;
    }
    if (w.track_stream >= 0) {
        // Done on the temporary file, so the final name does not show a track still under its old
        // label.
        ret = export_camm_mark_entry(w.file.temp.c_str());
        if (ret < 0) {
            result->error = "cannot write " + out_path + ": " + av_text(ret);
            return -1;
        }
    }
    // The last chance to cancel: after the rename the cut exists under its final name.
    if (export_cancelled(control)) {
        result->error = "cancelled";
        return -1;
    }
    ret = output_file_commit(&w.file);
    if (ret < 0) {
        result->error = "cannot write " + out_path + ": " + av_text(ret);
        return -1;
    }
    // Packets arrive in decoding order, so pictures may have been noted as 0, 120, 40, 80 ms.
    std::sort(result->picture_us.begin(), result->picture_us.end());
    // The cut's clock starts at 0, so its end is also its length.
    result->duration_us = w.end_us;
    export_report(control, 1.0);
    return 0;
}
