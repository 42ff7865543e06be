#include "track_streams.h"

#include "gps_sources.h"

#include "accel_series.h"
#include "camm.h"
#include "demuxer.h"
#include "encrypted_text.h"
#include "gpmd_dashcam.h"
#include "gpmf.h"
#include "nmea.h"
#include "text_telemetry.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

int64_t to_us(int64_t ts, AVRational tb)
{
    return av_rescale_q(ts, tb, AVRational{1, 1000000});
}

// `prefixed`: a text-track sample (u16 BE length, text, style boxes);
// otherwise the whole packet is text, as in a data track.
// Readings of one sample spread over `dur_us` (a second when unknown).
void add_spread(const std::vector<AccelAxes>& accel, int64_t pos, int64_t pts_us, int64_t dur_us,
                GpsTrack* track)
{
    const int64_t n = int64_t(accel.size());
    const int64_t dur = dur_us > 0 ? dur_us : 1000000;
    for (int64_t j = 0; j < n; ++j) {
        const AccelAxes& a = accel[size_t(j)];
        gps_accel_add(track, pos, gps_add_sat(pts_us, av_rescale(j, dur, n)), a.g[0], a.g[1],
                      a.g[2]);
    }
}

void add_text_sample(const AVPacket* pkt, bool prefixed, int64_t pts_us, int64_t dur_us,
                     int64_t line_base, GpsTrack* track)
{
    const char* text = reinterpret_cast<const char*>(pkt->data);
    size_t len = size_t(pkt->size);
    // Binary records in a text track carry no length word of their own.
    if (prefixed && len >= 8 &&
        (std::memcmp(text, "PNDM", 4) == 0 ||
         (text[0] == 0 && std::memcmp(text + 4, "PNDM", 4) == 0)))
        prefixed = false;
    if (prefixed) {
        if (pkt->size < 2)
            return; // the muxer's empty gap samples
        len = size_t(pkt->data[0]) << 8 | pkt->data[1];
        if (len > size_t(pkt->size) - 2) {
            gps_issue_add(track, pkt->pos, "text sample length runs past the sample");
            len = size_t(pkt->size) - 2;
        }
        text += 2;
    }
    std::vector<NmeaFix> fixes;
    nmea_parse_text(text, len, line_base, &fixes, track);
    if (fixes.empty()) {
        // Not NMEA lines: one of the dash cams' own text forms, or nothing.
        GpsSample fix;
        const ByteView record{reinterpret_cast<const uint8_t*>(text), len};
        if (encrypted_text_matches(record)) {
            // The enciphered record, whose readings are several.
            std::vector<AccelAxes> readings;
            const char* error = nullptr;
            if (encrypted_text_decode(record, &fix, &error, &readings)) {
                fix.time_us = pts_us;
                gps_fix_add(track, fix);
            }
            add_spread(readings, pkt->pos, pts_us, dur_us, track);
            return;
        }
        AccelAxes accel;
        if (text_telemetry_decode(text, len, &fix, &accel)) {
            fix.time_us = pts_us;
            gps_fix_add(track, fix);
        }
        if (accel.present)
            gps_accel_add(track, pkt->pos, pts_us, accel.g[0], accel.g[1], accel.g[2]);
        return;
    }
    nmea_fixes_add_from(fixes, pts_us, track);
    AccelAxes accel;
    if (text_telemetry_accel_tags(text, len, &accel))
        gps_accel_add(track, pkt->pos, pts_us, accel.g[0], accel.g[1], accel.g[2]);
}

bool looks_like_nmea(const AVPacket* pkt)
{
    const size_t n = size_t(pkt->size) < 256 ? size_t(pkt->size) : 256;
    for (size_t i = 0; i + 6 <= n; ++i) {
        const uint8_t* p = pkt->data + i;
        if (p[0] == '$' && p[1] >= 'A' && p[1] <= 'Z' && p[2] >= 'A' && p[2] <= 'Z' &&
            ((p[3] == 'R' && p[4] == 'M' && p[5] == 'C') ||
             (p[3] == 'G' && p[4] == 'G' && p[5] == 'A')))
            return true;
    }
    return false;
}

struct PendingPayload {
    bool have = false;
    int64_t pts_us = 0, dur_us = 0, pos = 0;
    std::vector<uint8_t> data;
};

void add_gpmd_payload(const PendingPayload& p, int64_t next_pts_us, GpsTrack* track)
{
    std::vector<GpmfSample> samples;
    std::vector<GpmfAccel> accel;
    const char* error = nullptr;
    size_t at = 0;
    if (!gpmf_parse_payload(ByteView{p.data.data(), p.data.size()}, &samples, &error, &at, &accel))
        gps_issue_add(track, p.pos + int64_t(at), error);
    int64_t dur = p.dur_us;
    if (dur <= 0)
        dur = next_pts_us > p.pts_us ? gps_sub_sat(next_pts_us, p.pts_us) : 1000000;
    // The accelerometer's samples spread over the payload like the fixes.
    const int64_t na = int64_t(accel.size());
    for (int64_t k = 0; k < na; ++k) {
        const GpmfAccel& a = accel[size_t(k)];
        gps_accel_add_mps2(track, p.pos, gps_add_sat(p.pts_us, av_rescale(k, dur, na)), a.axis[0],
                           a.axis[1], a.axis[2]);
    }
    const int64_t n = int64_t(samples.size());
    for (int64_t k = 0; k < n; ++k) {
        GpsSample fix(samples[size_t(k)].extra);
        fix.latitude = samples[size_t(k)].latitude;
        fix.longitude = samples[size_t(k)].longitude;
        const int64_t offset = av_rescale(k, dur, n); // k * dur / n without overflow
        fix.time_us = gps_add_sat(p.pts_us, offset);
        fix.has_utc = samples[size_t(k)].has_utc;
        fix.utc_us = samples[size_t(k)].utc_us;
        if (samples[size_t(k)].utc_is_payload_start)
            fix.utc_us = gps_add_sat(fix.utc_us, offset);
        gps_fix_add(track, fix);
    }
}

void add_camm_sample(const AVPacket* pkt, int64_t pts_us, GpsTrack* track)
{
    // Some cameras put accelerometer text and an RMC sentence ("X..Y..Z..G..$GPRMC,...")
    // under this sample entry instead of camm records.
    if (pkt->size > 0 && pkt->data[0] == 'X') {
        GpsSample fix;
        AccelAxes accel;
        if (text_telemetry_decode(reinterpret_cast<const char*>(pkt->data), size_t(pkt->size), &fix,
                                  &accel)) {
            fix.time_us = pts_us;
            gps_fix_add(track, fix);
        }
        if (accel.present)
            gps_accel_add(track, pkt->pos, pts_us, accel.g[0], accel.g[1], accel.g[2]);
        return;
    }
    std::vector<GpsSample> fixes;
    std::vector<CammAccel> accel;
    const char* error = nullptr;
    if (!camm_parse_sample(ByteView{pkt->data, size_t(pkt->size)}, &fixes, &error, &accel))
        gps_issue_add(track, pkt->pos, error);
    for (GpsSample& f : fixes) {
        f.time_us = pts_us;
        gps_fix_add(track, f);
    }
    for (const CammAccel& a : accel)
        gps_accel_add_mps2(track, pkt->pos, pts_us, a.axis[0], a.axis[1], a.axis[2]);
}

void add_dashcam_sample(const AVPacket* pkt, int64_t pts_us, int64_t dur_us, GpsTrack* track)
{
    GpsSample fix;
    std::vector<AccelAxes> accel;
    const char* error = nullptr;
    const bool ok =
        gpmd_dashcam_decode(ByteView{pkt->data, size_t(pkt->size)}, &fix, &error, &accel);
    add_spread(accel, pkt->pos, pts_us, dur_us, track);
    if (!ok) {
        if (error)
            gps_issue_add(track, pkt->pos, error);
        return;
    }
    fix.time_us = pts_us;
    gps_fix_add(track, fix);
}

// What reading one stream keeps between its packets.
struct StreamState {
    int64_t line_base = 1;  // the stream's samples counted from 1 (text line numbers)
    PendingPayload pending; // a GPMF payload, added when the next one gives its length
};

// One packet of the stream, at `pts_us` for `dur_us` (0 unknown), added to
// the track; false ends the stream (it is not of the kind after all).
using AddPacket = bool (*)(const AVPacket* pkt, int64_t pts_us, int64_t dur_us, StreamState* state,
                           GpsTrack* track);

bool add_text_packet(const AVPacket* pkt, int64_t pts_us, int64_t dur_us, StreamState* state,
                     GpsTrack* track)
{
    add_text_sample(pkt, true, pts_us, dur_us, state->line_base++, track);
    return true;
}

bool add_data_packet(const AVPacket* pkt, int64_t pts_us, int64_t dur_us, StreamState* state,
                     GpsTrack* track)
{
    // A data track that does not start like NMEA is something else.
    if (state->line_base == 1 && !looks_like_nmea(pkt))
        return false;
    add_text_sample(pkt, false, pts_us, dur_us, state->line_base++, track);
    return true;
}

bool add_camm_packet(const AVPacket* pkt, int64_t pts_us, int64_t, StreamState*, GpsTrack* track)
{
    add_camm_sample(pkt, pts_us, track);
    return true;
}

// GPMF payloads, or a dash cam's own records under the same sample entry.
bool add_gpmd_packet(const AVPacket* pkt, int64_t pts_us, int64_t dur_us, StreamState* state,
                     GpsTrack* track)
{
    PendingPayload& pending = state->pending;
    if (!gpmf_is_payload(ByteView{pkt->data, size_t(pkt->size)})) {
        add_dashcam_sample(pkt, pts_us, dur_us, track);
        return true;
    }
    if (pending.have)
        add_gpmd_payload(pending, pts_us, track);
    pending.have = true;
    pending.pts_us = pts_us;
    pending.dur_us = dur_us;
    pending.pos = pkt->pos;
    pending.data.assign(pkt->data, pkt->data + pkt->size);
    return true;
}

bool is_text_track(const AVCodecParameters* par)
{
    return par->codec_type == AVMEDIA_TYPE_SUBTITLE && par->codec_id == AV_CODEC_ID_MOV_TEXT;
}
bool is_gpmd(const AVCodecParameters* par)
{
    return par->codec_type == AVMEDIA_TYPE_DATA && par->codec_tag == MKTAG('g', 'p', 'm', 'd');
}
bool is_camm(const AVCodecParameters* par)
{
    return par->codec_type == AVMEDIA_TYPE_DATA && par->codec_tag == MKTAG('c', 'a', 'm', 'm');
}
// Other timed data may be plain NMEA text; the packets tell.
bool is_other_data(const AVCodecParameters* par)
{
    return par->codec_type == AVMEDIA_TYPE_DATA && par->codec_id != AV_CODEC_ID_TIMED_ID3 &&
           par->codec_tag != MKTAG('t', 'm', 'c', 'd');
}

// The kinds of stream that may carry a track, tried in this order on each
// stream; a new kind is one row.
struct StreamKind {
    const char* source; // the track's `source`
    bool (*matches)(const AVCodecParameters* par);
    AddPacket add;
};

const StreamKind kStreamKinds[] = {
    {"nmea-track", is_text_track, add_text_packet},
    {"gpmf", is_gpmd, add_gpmd_packet},
    {"camm", is_camm, add_camm_packet},
    {"nmea-track", is_other_data, add_data_packet},
};

const StreamKind* stream_kind(const AVStream* st)
{
    for (const StreamKind& kind : kStreamKinds)
        if (kind.matches(st->codecpar))
            return &kind;
    return nullptr;
}

bool read_stream(const char* path, int index, const StreamKind& kind, GpsTrack* track)
{
    AVFormatContext* fmt = nullptr;
    if (demuxer_open_input(&fmt, path, nullptr, nullptr) < 0)
        return false;
    if (index >= int(fmt->nb_streams)) {
        avformat_close_input(&fmt);
        return false;
    }
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVRational tb = fmt->streams[index]->time_base;
    AVPacket* pkt = av_packet_alloc();
    StreamState state;
    while (pkt && av_read_frame(fmt, pkt) >= 0) {
        bool more = true;
        if (pkt->stream_index == index && pkt->data) {
            const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            const int64_t pts_us = ts == AV_NOPTS_VALUE ? 0 : to_us(ts, tb);
            const int64_t dur_us = pkt->duration > 0 ? to_us(pkt->duration, tb) : 0;
            more = kind.add(pkt, pts_us, dur_us, &state, track);
        }
        av_packet_unref(pkt);
        if (!more || track->fixes.size() >= kMaxFixes)
            break;
    }
    if (state.pending.have)
        add_gpmd_payload(state.pending, state.pending.pts_us, track);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return !track->fixes.empty();
}

// Readings that came with no fix, kept in case no other stream has a track.
void keep_accel(GpsTrack* found, std::vector<AccelSample>* accel_only)
{
    if (accel_only->empty())
        *accel_only = std::move(found->accel);
}

} // namespace

bool track_streams_read(const char* path, const AVFormatContext* opened, GpsTrack* track)
{
    if (!opened)
        return false;
    std::vector<AccelSample> accel_only;
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        const StreamKind* kind = stream_kind(opened->streams[i]);
        if (!kind)
            continue;
        GpsTrack found;
        if (read_stream(path, int(i), *kind, &found)) {
            found.source = kind->source;
            if (found.accel.empty())
                found.accel = std::move(accel_only);
            *track = std::move(found);
            return true;
        }
        gps_issues_append(track, found.issues);
        keep_accel(&found, &accel_only);
    }
    track->accel = std::move(accel_only);
    return false;
}

namespace
{
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    return track_streams_read(in.path, in.format, found);
}
} // namespace

extern const GpsSource gps_source_track = {"track", gps_source_has_format, read_source};
