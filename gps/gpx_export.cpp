/*
 * Writes GPS tracks as GPX 1.1 text and runs the export of one video from opening it to a status
 * and messages. The export takes its fixes from the video, from an external track matched to it,
 * or from a bare search of the file when the demuxer finds its data invalid. Those fixes pass
 * through the single-track writer to the general one, which writes the header and the segments.
 * Names are escaped on the way, and the output stream stays open for the caller.
 */
#include "gpx_export.h"

#include "demuxer.h"
#include "external_clip.h"
#include "gps_track.h"
#include "track_rules.h"

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8_length(const std::string& s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 110 means two bytes, 1110 three and 11110 four. A
    // stray continuation byte matches none of them and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // 0xC0 and 0xC1 could only spell ASCII in two bytes, which UTF-8 forbids. A sequence cut off
    // by the end of the string is refused before its missing bytes are read.
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size())
        return 0;
    // Each following byte must begin with the bits 10.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
            return 0;
    return n;
}

} // namespace

std::string gps_xml_escape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        const size_t n = utf8_length(s, i);
        // Only one byte is skipped, so the bytes after it are judged afresh: 0xE2 followed by 'A'
        // becomes "?A".
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML 1.0 does not allow most control characters, even escaped. Tab is kept, while
            // line breaks also turn into '?', which keeps a name on one line.
            out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? '?' : c;
        }
        ++i;
    }
    return out;
}

std::string gps_format_utc(int64_t utc_us)
{
    // Both divisions round down, so times before 1970 work too. For -1 microsecond, ms is -1, days
    // is -1 and rest is 86399999, which prints as 1969-12-31T23:59:59.999Z. Plain division would
    // give 0 and the wrong day.
    int64_t ms = utc_us >= 0 ? utc_us / 1000 : -((-utc_us + 999) / 1000);
    int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    int64_t rest = ms - days * 86400000;
    int64_t y;
    unsigned m, d;
    gps_civil_from_days(days, &y, &m, &d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600000),
                  static_cast<long long>(rest / 60000 % 60),
                  static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
    return buf;
}

namespace
{
// Expects the caller to have opened a trkseg and to close the last one; breaks in between are
// written here.
void write_fixes(const GpsTrack& track, FILE* out)
{
    // Every fix is kept; a gap or a jump inside the segment ends it and
    // starts another.
    const std::vector<TraceRole> roles = gps_trace_roles(track.fixes);
    for (size_t i = 0; i < track.fixes.size(); ++i) {
        const GpsFix& f = track.fixes[i];
        const GpsMotion& m = gps_track_motion(track, i);
        // The first fix never breaks, as the segment just opened would otherwise be left empty.
        if (i > 0 && roles[i] == TraceRole::kNewPiece)
            std::fprintf(out, "    </trkseg>\n    <trkseg>\n");
        // Seven decimals of a degree are about one centimetre on the ground.
        std::fprintf(out, "      <trkpt lat=\"%.7f\" lon=\"%.7f\">", f.latitude, f.longitude);
        if (m.has_altitude)
            std::fprintf(out, "<ele>%.3f</ele>", double(m.altitude_m));
        // A time only where the file gives one: a fix without UTC has no date.
        if (f.has_utc)
            std::fprintf(out, "<time>%s</time>", gps_format_utc(f.utc_us).c_str());
        // Zero satellites is a real value and is written; -1 stands for not given.
        if (m.satellites >= 0)
            std::fprintf(out, "<sat>%d</sat>", int(m.satellites));
        if (m.has_speed || m.has_course) {
            std::fprintf(out, "<extensions>");
            if (m.has_speed)
                std::fprintf(out, "<wayloom:speed>%.3f</wayloom:speed>", double(m.speed_mps));
            if (m.has_course)
                std::fprintf(out, "<wayloom:course>%.2f</wayloom:course>", double(m.course_deg));
            std::fprintf(out, "</extensions>");
        }
        std::fprintf(out, "</trkpt>\n");
    }
}
} // namespace

int gps_write_gpx_tracks(const std::vector<GpxTrackPart>& tracks, const std::string& name,
                         FILE* out)
{
    size_t fixes = 0, with_utc = 0;
    for (const GpxTrackPart& part : tracks)
        for (const GpsTrack* seg : part.segments)
            for (const GpsFix& f : seg->fixes) {
                ++fixes;
                with_utc += f.has_utc ? 1 : 0;
            }
    // A single fix without UTC is enough to bring in the note. The test for zero fixes matters
    // because 0 == 0 would otherwise count as fully dated.
    const bool all_utc = fixes > 0 && with_utc == fixes;
    std::fprintf(out,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<gpx version=\"1.1\" creator=\"Wayloom\" "
                 "xmlns=\"http://www.topografix.com/GPX/1/1\" "
                 "xmlns:wayloom=\"%s\">\n"
                 "  <metadata>\n    <name>%s</name>\n",
                 kGpxExtensionNamespace, gps_xml_escape(name).c_str());
    if (!all_utc)
        std::fprintf(out, "    <desc>%s</desc>\n", kGpxNoDateDesc);
    std::fprintf(out, "  </metadata>\n");
    for (const GpxTrackPart& part : tracks) {
        std::fprintf(out, "  <trk>\n    <name>%s</name>\n", gps_xml_escape(part.name).c_str());
        for (const GpsTrack* seg : part.segments) {
            // An empty segment is left out, but its trk element is still written with its name.
            if (seg->fixes.empty())
                continue;
            std::fprintf(out, "    <trkseg>\n");
            write_fixes(*seg, out);
            std::fprintf(out, "    </trkseg>\n");
        }
        std::fprintf(out, "  </trk>\n");
    }
    std::fprintf(out, "</gpx>\n");
    // The results of the fprintf calls are not looked at one by one: the stream remembers an
    // earlier error for ferror, and fflush brings out one still waiting in the buffer.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1;
}

int gps_write_gpx(const GpsTrack& track, const std::string& name, FILE* out)
{
    // One track of one segment, even when it has no fixes.
    if (track.fixes.empty()) {
        // Written out separately because the general writer skips segments without fixes and would
        // leave the track with none.
        std::fprintf(out,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx version=\"1.1\" creator=\"Wayloom\" "
                     "xmlns=\"http://www.topografix.com/GPX/1/1\" "
                     "xmlns:wayloom=\"%s\">\n"
                     "  <metadata>\n    <name>%s</name>\n"
                     "    <desc>%s</desc>\n"
                     "  </metadata>\n  <trk>\n    <name>%s</name>\n    <trkseg>\n    </trkseg>\n"
                     "  </trk>\n</gpx>\n",
                     kGpxExtensionNamespace, gps_xml_escape(name).c_str(), kGpxNoDateDesc,
                     gps_xml_escape(name).c_str());
        return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1;
    }
    // One part holding one segment. It only points at the track, which has to outlive this call
    // and no longer.
    return gps_write_gpx_tracks({{name, {&track}}}, name, out);
}

// The status is 1 when the input cannot be used or the external track gives no fixes, 2 when the
// video has no track, and 3 when writing fails. Nothing is written to `out` before fixes have been
// found.
ExportReport gps_export_gpx(const char* path, FILE* out, const ExternalTrackFile* external)
{
    ExportReport report;
    if (!path || !*path)
        return ExportReport{1, {"wayloom: --export-gpx needs a video file"}};
    AVFormatContext* fmt = nullptr;
    const int ret = demuxer_open_input(&fmt, path, nullptr, nullptr);
    GpsTrack track;
    if (ret < 0) {
        char msg[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
        demuxer_error_text(ret, msg, sizeof msg);
        // A file the demuxer cannot read (a recording cut short has no
        // index) may still hold GPS blocks in its media data.
        if (ret == AVERROR_INVALIDDATA && !external)
            gps_track_collect(path, nullptr, &track);
        // With fixes in hand the failed open is no longer fatal: its message becomes a report line
        // and the export goes on.
        if (track.fixes.empty())
            return ExportReport{1, {std::string("wayloom: cannot read ") + path + ": " + msg}};
        report.lines.push_back(std::string("wayloom: ") + path + ": " + msg +
                               "; its GPS track was read from the data found in it");
    } else if (external) {
        ExternalClipMatch match;
        external_track_match(*external, fmt, path, &match);
        // Closed only after the match, which takes the open format as input.
        avformat_close_input(&fmt);
        track = std::move(match.track);
        report.lines.push_back(match.message);
        // Returns here so that the match's own message reaches the user instead of the general one
        // about a missing track.
        if (track.fixes.empty()) {
            report.status = 1;
            return report;
        }
    } else {
        gps_track_collect(path, fmt, &track);
        avformat_close_input(&fmt);
    }
    // Only the plain search of an opened video can arrive here without fixes; the other two
    // branches have already returned.
    if (track.fixes.empty())
        return ExportReport{2, {std::string("wayloom: ") + path + " has no GPS track"}};
    // The track is named after the last path component: "/clips/a.mp4" gives "a.mp4", and a path
    // without a slash is used whole.
    const char* slash = std::strrchr(path, '/');
    if (gps_write_gpx(track, slash ? slash + 1 : path, out) != 0) {
        report.status = 3;
        report.lines.push_back(std::string("wayloom: cannot write the GPX track: ") +
                               std::strerror(errno));
    }
    return report;
}

ExportReport gps_export_gpx(const char* path, FILE* out)
{
    // The null external track selects the video's own GPS data.
    return gps_export_gpx(path, out, nullptr);
}
