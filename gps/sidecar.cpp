/*
 * Looks for a log beside the video by swapping the file extension and turns it into a track on the
 * video's clock. sidecar_read chooses the parser from the extension: NMEA logs are read and
 * converted in pieces, while GPX and SRT texts are loaded whole. Each candidate fills a track of
 * its own, which replaces the caller's only when it holds fixes. For NMEA, the clock state must
 * live as long as the log, because later pieces are placed relative to its first fix.
 */
#include "sidecar.h"

#include "gps_sources.h"

#include "gps_file.h"
#include "iso_time.h"
#include "nmea.h"
#include "srt_telemetry.h"
#include "text_digits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace
{

constexpr size_t kMaxSidecar = 64u << 20;

// Searches by length and does not count on a closing NUL, since the text is a plain file buffer.
// Returns null when `what` is empty or longer than the range.
const char* find(const char* p, const char* end, const char* what)
{
    const size_t n = std::strlen(what);
    if (n == 0 || size_t(end - p) < n)
        return nullptr;
    for (const char* q = p; q + n <= end; ++q)
        if (std::memcmp(q, what, n) == 0)
            return q;
    return nullptr;
}

// Value of attribute `name` ("lat", "lon") inside the tag text [p, end).
bool attribute(const char* p, const char* end, const char* name, double* out)
{
    const size_t n = std::strlen(name);
    // The two extra characters are room for at least an equals sign and a quote. The name must
    // start the range or follow white space, so "lat" is not found inside "xlat".
    for (const char* q = p; q + n + 2 < end; ++q) {
        if (std::memcmp(q, name, n) != 0 ||
            (q > p && !std::isspace(static_cast<unsigned char>(q[-1]))))
            continue;
        const char* r = q + n;
        while (r < end && std::isspace(static_cast<unsigned char>(*r)))
            ++r;
        if (r >= end || *r != '=')
            continue;
        ++r;
        while (r < end && std::isspace(static_cast<unsigned char>(*r)))
            ++r;
        if (r >= end || (*r != '"' && *r != '\''))
            continue;
        const char quote = *r++;
        const char* after = nullptr;
        // The number must reach right up to the matching quote. A value such as "12abc" fails the
        // whole lookup and no later attribute is tried.
        if (!gps_parse_decimal(r, end, out, &after) || after >= end || *after != quote)
            return false;
        return true;
    }
    return false;
}

} // namespace

namespace
{

// Puts the fixes of an NMEA log on the video's clock, a batch at a time.
struct LogClock {
    bool first = true;
    // origin is in microseconds, while day_shift and last_ms are in milliseconds.
    int64_t origin = 0, day_shift = 0, last_ms = 0;
};

void add_log_fixes(const std::vector<NmeaFix>& fixes, int64_t start_us, LogClock* c,
                   GpsTrack* track)
{
    for (const NmeaFix& f : fixes) {
        int64_t t_us;
        const int64_t utc = nmea_fix_utc_us(f);
        // With a UTC time the fix has an absolute time; otherwise only the time of day is known,
        // and day_shift keeps it rising from one day to the next.
        if (utc >= 0) {
            t_us = utc;
        } else {
            // Only a step back of more than half a day counts as midnight, so slightly disordered
            // fixes do not add a day. From 23:59:59 (86399000) to 00:00:01 (1000) the test holds,
            // and the two fixes end up 2 s apart.
            if (!c->first && f.ms_of_day + 43200000 < c->last_ms)
                c->day_shift += 86400000; // passed midnight without a date
            c->last_ms = f.ms_of_day;
            t_us = (f.ms_of_day + c->day_shift) * 1000;
        }
        if (c->first) {
            c->origin = t_us;
            c->first = false;
        }
        // The first fix lands exactly on start_us, and the others keep their distance from it.
        gps_fix_add(track, nmea_gps_fix(f, start_us + (t_us - c->origin)));
    }
}

// Reads an NMEA log a piece at a time (each ending after a line), so that
// only the fixes are held, not the text.
void read_nmea_log(const GpsFile* file, int64_t limit, int64_t start_us, GpsTrack* track)
{
    constexpr size_t kPiece = 1u << 20;
    // The shortest usable sentence takes about 24 bytes: reserving for that
    // many fixes avoids copying a large track as it grows, and the pages of
    // the reserve that are never filled cost only address space.
    track->fixes.reserve(size_t(std::min<int64_t>(int64_t(kMaxFixes), limit / 24 + 1)));
    NmeaParser parser;
    LogClock clock;
    std::vector<NmeaFix> fixes;
    std::vector<uint8_t> buf;
    int64_t pos = 0;
    while (pos < limit) {
        const size_t want = size_t(std::min<int64_t>(int64_t(kPiece), limit - pos));
        if (!gps_file_read(file, pos, want, &buf))
            break;
        size_t len = buf.size();
        // Only a piece that stops short of the limit is trimmed. The bytes after its last line
        // break are not lost: pos advances by the trimmed length, so the next read starts with
        // them.
        if (pos + int64_t(len) < limit) {
            // End the piece after its last line; a piece without one is cut.
            const auto* nl = static_cast<const uint8_t*>(memrchr(buf.data(), '\n', len));
            if (nl)
                len = size_t(nl - buf.data()) + 1;
        }
        fixes.clear();
        // The same parser goes through all the pieces, so what it holds at the end of one carries
        // over to the next.
        nmea_parse_piece(&parser, reinterpret_cast<const char*>(buf.data()), len, &fixes, track);
        add_log_fixes(fixes, start_us, &clock, track);
        pos += int64_t(len);
    }
    fixes.clear();
    // Collects what the parser still holds after the last piece. These fixes need the same clock,
    // or they would start again at start_us.
    nmea_parse_finish(&parser, &fixes);
    add_log_fixes(fixes, start_us, &clock, track);
}

// The value of the first <name>...</name> between p and end, as a number.
bool element_number(const char* p, const char* end, const char* name, double* value)
{
    const char* at = find(p, end, name);
    const char* after = nullptr;
    // `name` includes both angle brackets, so the number starts right after the match, and an
    // element written with attributes is not found.
    return at && gps_parse_decimal(at + std::strlen(name), end, value, &after) &&
           std::isfinite(*value);
}

// A point's height (<ele>), and its speed (m/s) and course (degrees) as GPX
// 1.0 writes them, or as our own export's extension (<wayloom:speed>).
void read_point_motion(const char* p, const char* end, GpsSample* fix)
{
    double v = 0;
    if (element_number(p, end, "<ele>", &v))
        gps_fix_set_altitude(fix, v);
    double speed = 0, course = 0;
    // The plain element is tried first and the extension only when that gives no number.
    const bool has_speed = element_number(p, end, "<speed>", &speed) ||
                           element_number(p, end, "<wayloom:speed>", &speed);
    const bool has_course = element_number(p, end, "<course>", &course) ||
                            element_number(p, end, "<wayloom:course>", &course);
    // A negative speed is treated as no speed, without affecting the course.
    gps_fix_set_motion(fix, has_speed && speed >= 0, speed, has_course, course);
}

} // namespace

void sidecar_parse_nmea(const char* text, size_t len, int64_t start_us, GpsTrack* track)
{
    std::vector<NmeaFix> fixes;
    nmea_parse_text(text, len, 1, &fixes, track);
    LogClock clock;
    // The whole text makes one batch, so a fresh clock is enough here.
    add_log_fixes(fixes, start_us, &clock, track);
}

void sidecar_parse_gpx(const char* text, size_t len, int64_t start_us, GpsTrack* track)
{
    const char* p = text;
    const char* end = text + len;
    bool first = true;
    int64_t origin = 0;
    int64_t index = 0;
    while (const char* tag = find(p, end, "<trkpt")) {
        const char* close = static_cast<const char*>(std::memchr(tag, '>', size_t(end - tag)));
        if (!close) {
            gps_issue_add(track, tag - text, "unterminated <trkpt> tag");
            break;
        }
        double lat = NAN, lon = NAN;
        // The offset of 6 skips "<trkpt" itself, so the search begins at the white space before
        // the first attribute.
        const bool ok =
            attribute(tag + 6, close, "lat", &lat) && attribute(tag + 6, close, "lon", &lon);
        const char* body_end = close;
        bool has_time = false;
        int64_t utc = 0;
        GpsSample fix;
        // A self-closing point has no body. Searching for one would pick up the time and height of
        // the next point. The tag name lies before `close`, so close[-1] is within the text.
        if (close[-1] != '/') {
            // Without an end tag the body runs to the end of the text, which makes this the last
            // point read.
            const char* stop = find(close, end, "</trkpt>");
            body_end = stop ? stop : end;
            // The search stops at body_end, so a point without a time does not borrow that of a
            // later one.
            if (const char* t = find(close, body_end, "<time>"))
                has_time = gps_parse_iso_time(t + 6, body_end, &utc);
            read_point_motion(close, body_end, &fix);
        }
        p = body_end;
        // Rejected points are counted too, so the untimed ones after them keep their places: if
        // index 1 is rejected, index 2 still lands 2 s after start_us.
        const int64_t this_index = index++;
        if (!ok || !gps_coordinates_valid(lat, lon)) {
            gps_issue_add(track, tag - text, "track point without valid lat/lon");
            continue;
        }
        fix.latitude = lat;
        fix.longitude = lon;
        if (has_time) {
            if (first)
                origin = utc;
            fix.time_us = start_us + (utc - origin);
            fix.has_utc = true;
            fix.utc_us = utc;
        } else {
            fix.time_us = start_us + this_index * 1000000;
        }
        first = false;
        gps_fix_add(track, fix);
    }
}

void sidecar_parse_srt(const char* text, size_t len, GpsTrack* track)
{
    srt_parse(text, len, track);
}

bool sidecar_read(const char* video_path, int64_t start_us, GpsTrack* track,
                  std::string* sidecar_path)
{
    std::string base(video_path);
    const size_t slash = base.rfind('/');
    const size_t dot = base.rfind('.');
    // The dot must come after the last slash, or "/trips.old/clip" would be cut inside the
    // directory name.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    static const char* exts[] = {".nmea", ".NMEA", ".log", ".LOG", ".gpx", ".GPX", ".srt", ".SRT"};
    for (const char* ext : exts) {
        const std::string path = base + ext;
        // With a matching extension the candidate would be the video itself.
        if (path == video_path)
            continue;
        GpsFile file;
        if (gps_file_open(&file, path.c_str()) != 0)
            continue;
        GpsTrack found;
        const int64_t limit = std::min<int64_t>(file.size, int64_t(kMaxSidecar));
        if (file.size > limit) {
            const std::string what = "sidecar is " + std::to_string(file.size) +
                                     " bytes; only its first " + std::to_string(kMaxSidecar >> 20) +
                                     " MB were read";
            // The issue is placed at the offset where reading stops.
            gps_issue_add(&found, limit, what);
            av_log(nullptr, AV_LOG_WARNING, "%s: %s\n", path.c_str(), what.c_str());
        }
        // The first letter after the dot decides: n or l for NMEA, g for GPX, and the rest for
        // SRT. An extension added to the list must fit this scheme.
        const char e = char(std::tolower(static_cast<unsigned char>(ext[1])));
        if (e == 'n' || e == 'l') {
            read_nmea_log(&file, limit, start_us, &found);
            gps_file_close(&file);
        } else {
            std::vector<uint8_t> data;
            // The text is copied into memory, so the file can be closed before parsing.
            gps_file_read(&file, 0, size_t(limit), &data);
            gps_file_close(&file);
            const char* text = reinterpret_cast<const char*>(data.data());
            if (e == 'g')
                sidecar_parse_gpx(text, data.size(), start_us, &found);
            else
                sidecar_parse_srt(text, data.size(), &found);
        }
        // A sidecar without fixes does not end the search; its track is dropped along with its
        // issues. With several usable files, the order of `exts` decides, so .nmea wins over .gpx.
        if (!found.fixes.empty()) {
            found.source = std::string("sidecar") + ext;
            *track = std::move(found);
            *sidecar_path = path;
            return true;
        }
    }
    return false;
}

namespace
{
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    // sidecar_read needs somewhere to put the path, but this source has no use for it.
    std::string sidecar;
    return sidecar_read(in.path, in.clock->first_us, found, &sidecar);
}
} // namespace

extern const GpsSource gps_source_sidecar = {"sidecar", gps_source_always, read_source};
