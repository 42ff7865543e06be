/*
 * Reads a track file from another device into fixes that all carry UTC, and cuts out the stretch
 * that belongs to a clip. The reader detects GPX, then NMEA, and treats the rest as CSV; it then
 * drops fixes without UTC, puts UTC in their time field and sorts them. The clip search is a
 * binary search, so it depends on that order. Problems with single rows are collected as issues in
 * the track and do not stop the parse, while an unusable file is reported through the error
 * string.
 */
#include "external_track.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "gps_file.h"
#include "iso_time.h"
#include "sidecar.h"
#include "text_digits.h"

namespace
{

// The file is held in memory as a whole while it is parsed, so this bounds the buffer.
constexpr size_t kMaxFileBytes = size_t(256) * 1024 * 1024;
// Metres in a mile over seconds in an hour: 60 mph is 26.8224 m/s.
constexpr double kMphToMps = 1609.344 / 3600.0;

// The last entry is the number of columns and sizes the lookup array, so a new column goes before
// it.
enum Column { kLat, kLon, kTime, kSpeedMps, kSpeedKph, kSpeedMph, kCourse, kAltitude, kColumns };

struct ColumnName {
    const char* name;
    Column column;
};

// Names must be in lower case here, because header cells are lowered before an exact comparison.
// Several names may lead to one column.
const ColumnName kNames[] = {
    {"lat", kLat},
    {"latitude", kLat},
    {"lon", kLon},
    {"lng", kLon},
    {"long", kLon},
    {"longitude", kLon},
    {"time", kTime},
    {"timestamp", kTime},
    {"utc", kTime},
    {"datetime", kTime},
    {"date_time", kTime},
    {"time_utc", kTime},
    {"speed", kSpeedMps},
    {"speed_mps", kSpeedMps},
    {"speed_kmh", kSpeedKph},
    {"speed_kph", kSpeedKph},
    {"speed_mph", kSpeedMph},
    {"course", kCourse},
    {"bearing", kCourse},
    {"heading", kCourse},
    {"alt", kAltitude},
    {"altitude", kAltitude},
    {"elevation", kAltitude},
    {"ele", kAltitude},
    {"height", kAltitude},
    {"course_deg", kCourse},
    {"altitude_m", kAltitude},
};

// Strips blanks and double quotes in any mix from both ends. The casts to unsigned char matter,
// since the ctype calls are undefined for negative char values.
std::string lower_trimmed(const char* b, const char* e)
{
    while (b < e && (std::isspace(static_cast<unsigned char>(*b)) || *b == '"'))
        ++b;
    while (e > b && (std::isspace(static_cast<unsigned char>(e[-1])) || e[-1] == '"'))
        --e;
    std::string s(b, e);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The fields of one line, split at `sep` (no quoting of separators: the
// loggers write numbers and times only).
std::vector<std::pair<const char*, const char*>> split(const char* b, const char* e, char sep)
{
    std::vector<std::pair<const char*, const char*>> out;
    const char* start = b;
    // Runs one step past the last character so that the final field is stored too: "1,,3" gives
    // three fields, the middle one empty.
    for (const char* p = b; p <= e; ++p) {
        if (p == e || *p == sep) {
            out.emplace_back(start, p);
            start = p + 1;
        }
    }
    return out;
}

// Skips an opening quote or spaces. Where the number ended is not checked, and infinities and NaN
// are refused.
bool number(const std::pair<const char*, const char*>& f, double* v)
{
    const char* b = f.first;
    while (b < f.second && (*b == '"' || *b == ' '))
        ++b;
    const char* after = nullptr;
    return gps_parse_decimal(b, f.second, v, &after) && std::isfinite(*v);
}

// ISO 8601, or UNIX seconds (milliseconds above 1e11).
bool time_field(const std::pair<const char*, const char*>& f, int64_t* utc_us)
{
    const char* b = f.first;
    while (b < f.second && (*b == '"' || *b == ' '))
        ++b;
    if (gps_parse_iso_time(b, f.second, utc_us))
        return true;
    double v = 0;
    if (!number(f, &v) || v <= 0)
        return false;
    // 1714564800000 is above 1e11 and becomes 1714564800 s. A value such as 5000000000 stays in
    // seconds and fails the 2100 limit below.
    const double seconds = v > 1e11 ? v / 1000.0 : v;
    if (seconds > 4102444800.0) // 2100: no logger's clock
        return false;
    *utc_us = static_cast<int64_t>(std::llround(seconds * 1e6));
    return true;
}

// The ending decides alone, whatever the content; otherwise the element must begin within the
// first 4096 bytes. The loop bound keeps the comparison inside the buffer and makes empty input
// simply not match.
bool is_gpx(const char* path, const char* text, size_t len)
{
    const size_t n = std::strlen(path);
    if (n >= 4 && strcasecmp(path + n - 4, ".gpx") == 0)
        return true;
    const size_t head = std::min<size_t>(len, 4096);
    for (size_t i = 0; i + 4 <= head; i++)
        if (std::memcmp(text + i, "<gpx", 4) == 0)
            return true;
    return false;
}

// In "$GPRMC" the sentence type starts three characters after the dollar sign, past the two-letter
// talker, so any talker is accepted. Six bytes must remain for the comparison.
bool is_nmea(const char* text, size_t len)
{
    const size_t head = std::min<size_t>(len, 4096);
    for (size_t i = 0; i + 6 <= head; i++)
        if (text[i] == '$' && std::isupper(static_cast<unsigned char>(text[i + 1])) &&
            (std::memcmp(text + i + 3, "RMC", 3) == 0 || std::memcmp(text + i + 3, "GGA", 3) == 0))
            return true;
    return false;
}

} // namespace

// Appends fixes in file order without sorting; external_track_read sorts them later. The first
// line that is neither empty nor a # comment is taken as the header.
void external_track_parse_csv(const char* text, size_t len, GpsTrack* track)
{
    const char* p = text;
    const char* end = text + len;
    int column_of[kColumns];
    // -1 marks a column the header does not have.
    std::fill(column_of, column_of + kColumns, -1);
    bool have_header = false;
    char sep = ',';
    int64_t line = 0;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* le = eol ? eol : end;
        const char* lb = p;
        p = eol ? eol + 1 : end;
        // Empty and comment lines are counted too, so the numbers in issues agree with what a text
        // editor shows.
        ++line;
        const char* trimmed_end = le;
        if (trimmed_end > lb && trimmed_end[-1] == '\r')
            --trimmed_end;
        if (trimmed_end == lb || *lb == '#')
            continue;
        if (!have_header) {
            // The separator the header uses most.
            const size_t commas = size_t(std::count(lb, trimmed_end, ','));
            const size_t semis = size_t(std::count(lb, trimmed_end, ';'));
            const size_t tabs = size_t(std::count(lb, trimmed_end, '\t'));
            // Ties go to the comma first, then to the semicolon; a header with two semicolons and
            // no comma or tab is split at semicolons.
            sep = tabs > commas && tabs > semis ? '\t' : semis > commas ? ';' : ',';
            const auto fields = split(lb, trimmed_end, sep);
            for (size_t i = 0; i < fields.size(); i++) {
                const std::string name = lower_trimmed(fields[i].first, fields[i].second);
                // The first matching header cell keeps the column: with both "lat" and "latitude"
                // present, the one further left is used.
                for (const ColumnName& c : kNames)
                    if (name == c.name && column_of[c.column] < 0)
                        column_of[c.column] = static_cast<int>(i);
            }
            // Position and time are required, so without all three the rest of the file is not
            // read and the track gains no fix.
            if (column_of[kLat] < 0 || column_of[kLon] < 0 || column_of[kTime] < 0) {
                gps_issue_add_line(track, line,
                                   "no latitude, longitude and time columns in the header");
                return;
            }
            have_header = true;
            continue;
        }
        const auto fields = split(lb, trimmed_end, sep);
        // Gives false for a column the header lacks, a row too short to reach it, or an empty
        // cell, and leaves *f as it was.
        auto field = [&](Column c, std::pair<const char*, const char*>* f) {
            const int i = column_of[c];
            if (i < 0 || size_t(i) >= fields.size() ||
                fields[size_t(i)].first == fields[size_t(i)].second)
                return false;
            *f = fields[size_t(i)];
            return true;
        };
        std::pair<const char*, const char*> f;
        double lat = 0, lon = 0;
        int64_t utc = 0;
        // One bad row costs only itself: it is noted with its line number and parsing goes on.
        if (!field(kLat, &f) || !number(f, &lat) || !field(kLon, &f) || !number(f, &lon) ||
            !field(kTime, &f) || !time_field(f, &utc)) {
            gps_issue_add_line(track, line, "row without a readable position and time");
            continue;
        }
        GpsSample s;
        s.latitude = lat;
        s.longitude = lon;
        s.time_us = utc;
        s.utc_us = utc;
        s.has_utc = true;
        double v = 0;
        bool has_speed = false, has_course = false;
        double speed = 0, course = 0;
        // The first readable speed wins, in the order m/s, km/h, mph; an empty or unreadable cell
        // falls through to the next unit. 36 km/h gives 10 m/s.
        if (field(kSpeedMps, &f) && number(f, &v)) {
            has_speed = true;
            speed = v;
        } else if (field(kSpeedKph, &f) && number(f, &v)) {
            has_speed = true;
            speed = v / 3.6;
        } else if (field(kSpeedMph, &f) && number(f, &v)) {
            has_speed = true;
            speed = v * kMphToMps;
        }
        if (field(kCourse, &f) && number(f, &v)) {
            has_course = true;
            course = v;
        }
        // A negative speed counts as no speed, while the course is still kept.
        gps_fix_set_motion(&s, has_speed && speed >= 0, speed, has_course, course);
        if (field(kAltitude, &f) && number(f, &v))
            gps_fix_set_altitude(&s, v);
        if (!gps_fix_add(track, s))
            gps_issue_add_line(track, line, "position out of range");
    }
}

bool external_track_read(const char* path, GpsTrack* track, std::string* error)
{
    std::vector<uint8_t> data;
    const int rc = gps_file_read_head(path, kMaxFileBytes, GpsFileHead::Whole, &data);
    if (rc < 0) {
        *error = rc == -ENOENT   ? "no such file"
                 : rc == -EINVAL ? "not a regular file"
                 : rc == -EFBIG  ? "larger than 256 MB"
                 : rc == -EIO    ? "cannot be read"
                                 : std::strerror(-rc);
        return false;
    }
    const char* text = reinterpret_cast<const char*>(data.data());
    GpsTrack parsed;
    // The NMEA and GPX readers place fixes relative to the first; their UTC
    // is what counts here.
    if (is_gpx(path, text, data.size())) {
        parsed.source = "GPX";
        sidecar_parse_gpx(text, data.size(), 0, &parsed);
    } else if (is_nmea(text, data.size())) {
        parsed.source = "NMEA";
        sidecar_parse_nmea(text, data.size(), 0, &parsed);
    } else {
        parsed.source = "CSV";
        external_track_parse_csv(text, data.size(), &parsed);
    }
    GpsTrack out;
    out.source = parsed.source;
    out.issues = parsed.issues;
    size_t without_time = 0;
    for (size_t i = 0; i < parsed.fixes.size(); i++) {
        GpsFix f = parsed.fixes[i];
        // A fix without UTC cannot be placed against a clip's start, so it is left out and counted
        // for a single issue.
        if (!f.has_utc) {
            without_time++;
            continue;
        }
        // The parser's relative time gives way to UTC, so the sort and the later search work on
        // the same clock.
        f.time_us = f.utc_us;
        // Motion is looked up by index apart from the fix. Assigning through the base reference
        // then replaces only the GpsFix part of the sample and leaves the rest as constructed.
        GpsSample s(gps_track_motion(parsed, i));
        static_cast<GpsFix&>(s) = f;
        gps_fix_add(&out, s);
    }
    if (without_time)
        gps_issue_add(&out, -1,
                      std::to_string(without_time) + " fixes without a time were left out");
    gps_track_sort(&out);
    // The track is handed over even on failure, so a caller can still see the issues that explain
    // it.
    if (out.fixes.empty()) {
        *error = "no fixes with a time";
        *track = std::move(out);
        return false;
    }
    *track = std::move(out);
    return true;
}

// Appends to *out without clearing it. The matcher can therefore call it again on the same track
// only because the first call added no fix.
void external_track_for_clip(const GpsTrack& utc_track, int64_t clip_start_utc_us,
                             int64_t duration_us, GpsTrack* out)
{
    out->source = utc_track.source;
    const int64_t end_us = gps_add_sat(clip_start_utc_us, duration_us);
    const auto& fixes = utc_track.fixes;
    // Finds the first fix at or after the clip's start; this needs utc_track sorted by UTC.
    auto it = std::lower_bound(fixes.begin(), fixes.end(), clip_start_utc_us,
                               [](const GpsFix& f, int64_t t) { return f.utc_us < t; });
    // A fix exactly at the clip's end is included.
    for (; it != fixes.end() && it->utc_us <= end_us; ++it) {
        const size_t i = size_t(it - fixes.begin());
        GpsSample s(gps_track_motion(utc_track, i));
        static_cast<GpsFix&>(s) = *it;
        // A fix 5 s after the clip's start gets 5000000 here, while its UTC stays as recorded.
        s.time_us = it->utc_us - clip_start_utc_us;
        gps_fix_add(out, s);
    }
}
