/*
 * Writes a clip's telemetry as CSV, one row per picture. gps_export_csv opens the file, takes the
 * track from the file itself or from an external one, gathers the picture times, and only then
 * builds a cursor and writes rows by sampling it at each time. Failures before the writing leave
 * the output untouched and come back as a status with a message line.
 */
#include "csv_export.h"

#include "external_clip.h"
#include "gps_track.h"
#include "gpx_export.h"
#include "media/media_open.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace
{

// The comma is written even when the value is missing or not finite, so later columns keep their
// place.
void put_number(FILE* out, bool has, double v, const char* format)
{
    std::fputc(',', out);
    if (has && std::isfinite(v))
        std::fprintf(out, format, v);
}

// Presentation times of every packet of the video stream, sorted. Returns
// false when the file has no video stream.
bool picture_times(AVFormatContext* fmt, std::vector<int64_t>* times)
{
    const int video = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return false;
    // Lets the demuxer skip the other streams' data. The setting stays on fmt, and the loop below
    // moves it through its packets, so anything that needs those must run before this function.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = static_cast<int>(i) == video ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVRational tb = fmt->streams[video]->time_base;
    AVPacket* pkt = av_packet_alloc();
    if (!pkt)
        return false;
    while (times->size() < kMaxCsvPictures && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == video) {
            // Some packets carry no presentation time; their decoding time stands in, and a packet
            // with neither is not listed. With a time base of 1/90000, 3003 becomes 33367
            // microseconds.
            const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (ts != AV_NOPTS_VALUE)
                times->push_back(av_rescale_q(ts, tb, AVRational{1, 1000000}));
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    // Packets arrive in decoding order, which differs from display order when pictures are
    // reordered. The row number is the index in this sorted list.
    std::sort(times->begin(), times->end());
    return true;
}

} // namespace

int gps_write_telemetry_csv(const TelemetryTrack& track, const std::vector<int64_t>& picture_us,
                            FILE* out)
{
    // Only the track is set; the cursor's other members keep their defaults.
    TrackCursor cursor;
    cursor.track = track;
    return gps_write_telemetry_csv(cursor, picture_us, out);
}

int gps_write_telemetry_csv(const TrackCursor& cursor, const std::vector<int64_t>& picture_us,
                            FILE* out)
{
    std::fprintf(out, "%s\n", kTelemetryCsvHeader);
    for (size_t n = 0; n < picture_us.size(); ++n) {
        const int64_t t = picture_us[n];
        std::fprintf(out, "%zu,%.6f", n, static_cast<double>(t) / 1e6);
        const Telemetry m = track_cursor_sample(cursor, t);
        if (!m.valid) {
            // Seven commas after the two fields already written make nine columns, as in the
            // header.
            std::fprintf(out, ",,,,,,,\n");
            continue;
        }
        std::fprintf(out, ",%s", m.has_utc ? gps_format_utc(m.utc_us).c_str() : "");
        std::fprintf(out, ",%.7f,%.7f", m.latitude, m.longitude);
        put_number(out, m.has_speed, m.speed_mps, "%.3f");
        put_number(out, m.has_course, m.course_deg, "%.2f");
        put_number(out, m.has_altitude, m.altitude_m, "%.2f");
        std::fprintf(out, ",%zu\n", m.fix_index);
    }
    // Output is buffered, so a full disk may show only at the flush; ferror catches a failure of
    // an earlier write.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1;
}

namespace
{

ExportReport failed(int status, std::string line)
{
    return ExportReport{status, {std::move(line)}};
}

} // namespace

ExportReport gps_export_csv(const char* path, FILE* out, const ExternalTrackFile* external)
{
    if (!path || !*path)
        return failed(1, "wayloom: --export-csv needs a video file");
    AVFormatContext* fmt = nullptr;
    int ret = media_open_input(&fmt, path, nullptr, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(fmt, nullptr);
    if (ret < 0) {
        char msg[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
        media_error_text(ret, msg, sizeof msg);
        // Also reached when opening failed and fmt is null, which avformat_close_input accepts.
        avformat_close_input(&fmt);
        return failed(1, std::string("wayloom: cannot read ") + path + ": " + msg);
    }
    GpsTrack track;
    ExportReport report;
    if (external) {
        ExternalClipMatch match;
        // The result is not tested here: the message is reported either way, and a match without
        // fixes is caught below by the empty track.
        external_track_match(*external, fmt, path, &match);
        track = std::move(match.track);
        report.lines.push_back(match.message);
    } else {
        gps_track_collect(path, fmt, &track);
    }
    std::vector<int64_t> times;
    const bool has_video = picture_times(fmt, &times);
    // Closed before the result is checked, so each return below is free of it.
    avformat_close_input(&fmt);
    if (!has_video)
        return failed(1, std::string("wayloom: ") + path + " has no video stream");
    if (track.fixes.empty()) {
        // The match message already in the report says why, so no second line is added.
        if (external)
            return ExportReport{1, report.lines};
        return failed(2, std::string("wayloom: ") + path + " has no GPS track");
    }
    const std::shared_ptr<TrackCursor> cursor = track_cursor_make(
        std::move(track), nullptr, path, static_cast<int64_t>(std::time(nullptr)) * 1000000);
    if (!cursor || gps_write_telemetry_csv(*cursor, times, out) != 0)
        return failed(3, std::string("wayloom: cannot write the CSV: ") + std::strerror(errno));
    return report;
}

ExportReport gps_export_csv(const char* path, FILE* out)
{
    return gps_export_csv(path, out, nullptr);
}
