#include "srt_telemetry.h"

#include "nmea.h"
#include "text_digits.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace
{

struct Span {
    const char* p;
    const char* end;
};

bool digits_at(const char* p, const char* end, int n, int* out)
{
    return end - p >= n && gps_parse_digits(p, size_t(n), out);
}

const char* find(Span s, const char* what)
{
    const size_t n = std::strlen(what);
    for (const char* q = s.p; q < s.end && size_t(s.end - q) >= n; ++q)
        if (std::memcmp(q, what, n) == 0)
            return q;
    return nullptr;
}

// hh:mm:ss,mmm (or with '.'). A seconds field of 60 is the next minute's 0:
// drones end the cue of a minute's last second at "00:00:60,000".
bool parse_cue_time(const char* p, const char* end, int64_t* us)
{
    int h, m, s, ms;
    if (!digits_at(p, end, 2, &h) || end - p < 12 || p[2] != ':' || !digits_at(p + 3, end, 2, &m) ||
        p[5] != ':' || !digits_at(p + 6, end, 2, &s) || (p[8] != ',' && p[8] != '.') ||
        !digits_at(p + 9, end, 3, &ms) || m > 59 || s > 60)
        return false;
    *us = ((int64_t(h) * 3600 + m * 60 + s) * 1000 + ms) * 1000;
    return true;
}

// "yyyy?mm?dd hh:mm:ss" with '.', '-' or '/' in the date, then optionally
// ",mmm" (or ".mmm") and ",uuu": anywhere in the span.
bool find_date(Span s, int64_t* utc_us)
{
    for (const char* p = s.p; p < s.end && s.end - p >= 19; ++p) {
        int y, mo, d, h, mi, sec;
        const char sep = p[4];
        if ((sep != '.' && sep != '-' && sep != '/') || p[7] != sep || p[10] != ' ' ||
            p[13] != ':' || p[16] != ':')
            continue;
        if (!digits_at(p, s.end, 4, &y) || !digits_at(p + 5, s.end, 2, &mo) ||
            !digits_at(p + 8, s.end, 2, &d) || !digits_at(p + 11, s.end, 2, &h) ||
            !digits_at(p + 14, s.end, 2, &mi) || !digits_at(p + 17, s.end, 2, &sec))
            continue;
        int64_t micros = 0;
        const char* q = p + 19;
        int ms = 0, us = 0;
        if (s.end - q >= 4 && (*q == ',' || *q == '.') && digits_at(q + 1, s.end, 3, &ms)) {
            micros = ms * 1000;
            q += 4;
            if (s.end - q >= 4 && *q == ',' && digits_at(q + 1, s.end, 3, &us))
                micros += us;
        }
        if (gps_utc_from_civil(y, mo, d, h, mi, sec, micros, utc_us))
            return true;
    }
    return false;
}

// One cue's telemetry before the file's coordinate order is known.
struct Cue {
    int64_t line = 0;
    bool has_time = false;
    int64_t time_us = 0;
    bool has_utc = false;
    int64_t utc_us = 0;
    bool paren = false;  // GPS(a, b[, alt]): order still to decide
    bool alt_m = false;  // ... with an 'M' after the altitude
    double a = 0, b = 0; // the two numbers, or lat/lon of the key form
    bool has_alt = false;
    double alt = 0;
    bool has_speed = false;
    double speed = 0;
};

bool gps_paren(Span s, Cue* c)
{
    for (const char* g = find(s, "GPS"); g; g = find(Span{g + 3, s.end}, "GPS")) {
        const char* p = g + 3;
        while (p < s.end && *p == ' ')
            ++p;
        if (p >= s.end || *p != '(')
            continue;
        const char* after = nullptr;
        double a, b;
        if (!gps_parse_decimal(p + 1, s.end, &a, &after) || after >= s.end || *after != ',' ||
            !gps_parse_decimal(after + 1, s.end, &b, &after))
            continue;
        c->paren = true;
        c->a = a;
        c->b = b;
        double alt;
        if (after < s.end && *after == ',' && gps_parse_decimal(after + 1, s.end, &alt, &after)) {
            c->has_alt = true;
            c->alt = alt;
            c->alt_m = after < s.end && (*after == 'M' || *after == 'm');
        }
        return true;
    }
    return false;
}

// The number after one of `keys` and then blanks, quotes and ':' or '='.
bool value_after(Span s, const char* const* keys, double* out)
{
    for (const char* q = s.p; q < s.end; ++q) {
        for (const char* const* k = keys; *k; ++k) {
            const size_t n = std::strlen(*k);
            if (size_t(s.end - q) < n || strncasecmp(q, *k, n) != 0)
                continue;
            if (q > s.p &&
                ((q[-1] >= 'a' && q[-1] <= 'z') || (q[-1] >= 'A' && q[-1] <= 'Z') || q[-1] == '_'))
                continue; // inside a longer word ("rel_alt")
            const char* r = q + n;
            while (r < s.end && (*r == ' ' || *r == '"'))
                ++r;
            if (r < s.end && (*r == ':' || *r == '=') &&
                gps_parse_decimal(r + 1, s.end, out, nullptr))
                return true;
        }
    }
    return false;
}

bool key_values(Span s, Cue* c)
{
    static const char* lat_keys[] = {"latitude", "lat", nullptr};
    static const char* lon_keys[] = {"longitude", "longtitude", "lon", "lng", nullptr};
    static const char* alt_keys[] = {"altitude", "abs_alt", nullptr};
    if (!value_after(s, lat_keys, &c->a) || !value_after(s, lon_keys, &c->b))
        return false;
    c->has_alt = value_after(s, alt_keys, &c->alt);
    return true;
}

void speed_of(Span s, Cue* c)
{
    if (const char* h = find(s, "H.S ")) {
        double v;
        if (gps_parse_decimal(h + 4, s.end, &v, nullptr)) {
            c->has_speed = true;
            c->speed = v; // m/s
        }
    }
}

// The lines of one cue, from `p` to the empty line that ends it.
struct CueText {
    const char* begin;
    const char* end;  // of the cue's last line
    const char* next; // where the next cue starts
    int64_t lines;    // lines including the empty one
};

// Whether the line at p is blank (white space only); *line_end gets where it
// ends (its '\n', or end), *next where the next line starts.
bool blank_line(const char* p, const char* end, const char** line_end, const char** next)
{
    const char* e = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    *line_end = e ? e : end;
    *next = e ? e + 1 : end;
    while (p < *line_end && (*p == '\r' || *p == ' ' || *p == '\t'))
        ++p;
    return p == *line_end;
}

CueText next_cue(const char* p, const char* end)
{
    CueText c{p, p, p, 0};
    const char *le = nullptr, *next = nullptr;
    // Skip empty lines before the cue.
    while (p < end && blank_line(p, end, &le, &next)) {
        ++c.lines;
        p = next;
    }
    c.begin = p;
    while (p < end && !blank_line(p, end, &le, &next)) {
        ++c.lines;
        c.end = le;
        p = next;
    }
    c.next = p;
    return c;
}

bool only_digits(const char* p, const char* end)
{
    while (end > p && (end[-1] == '\r' || end[-1] == ' '))
        --end;
    if (p == end)
        return false;
    for (; p < end; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

} // namespace

void srt_parse(const char* text, size_t len, GpsTrack* track)
{
    const char* p = text;
    const char* end = text + len;
    int64_t line = 1;
    std::vector<Cue> cues;
    while (p < end && cues.size() < kMaxFixes) {
        const CueText ct = next_cue(p, end);
        if (ct.next <= p)
            break;
        const int64_t cue_line = line;
        line += ct.lines;
        p = ct.next;
        if (ct.begin >= ct.end)
            continue;
        // Index line, then a time line (if any): the body follows.
        const char* q = ct.begin;
        const char* eol = static_cast<const char*>(std::memchr(q, '\n', size_t(ct.end - q)));
        if (!eol)
            eol = ct.end;
        if (only_digits(q, eol))
            q = eol < ct.end ? eol + 1 : ct.end;
        eol = static_cast<const char*>(std::memchr(q, '\n', size_t(ct.end - q)));
        if (!eol)
            eol = ct.end;
        Cue c;
        c.line = cue_line;
        const char* body = q;
        if (const char* arrow = find(Span{q, eol}, "-->")) {
            int64_t stop_us = 0;
            const char* e = arrow + 3;
            while (e < eol && *e == ' ')
                ++e;
            if (!parse_cue_time(q, arrow, &c.time_us) || !parse_cue_time(e, eol, &stop_us)) {
                gps_issue_add_line(track, cue_line, "cue with a bad time line");
                continue;
            }
            c.has_time = true;
            body = eol < ct.end ? eol + 1 : ct.end;
        }
        const Span s{body, ct.end};
        c.has_utc = find_date(s, &c.utc_us);
        if (!c.has_time && !c.has_utc)
            continue; // neither a time line nor a date: no place on the clock
        std::vector<NmeaFix> fixes;
        GpsTrack scratch;
        nmea_parse_text(body, size_t(ct.end - body), cue_line + 1, &fixes, &scratch);
        if (!fixes.empty()) {
            if (c.has_time) {
                nmea_fixes_add_from(fixes, c.time_us, track);
                continue;
            }
        }
        if (!gps_paren(s, &c) && !key_values(s, &c))
            continue;
        speed_of(s, &c);
        cues.push_back(c);
    }
    // The file's order of GPS(a, b): a value beyond +-90 settles it, else the
    // 'M' form writes latitude first.
    bool a_beyond = false, b_beyond = false, any_m = false;
    for (const Cue& c : cues) {
        if (!c.paren)
            continue;
        a_beyond = a_beyond || std::fabs(c.a) > 90;
        b_beyond = b_beyond || std::fabs(c.b) > 90;
        any_m = any_m || c.alt_m;
    }
    const bool lat_first = b_beyond && !a_beyond ? true : a_beyond ? false : any_m;
    bool have_origin = false;
    int64_t origin_utc = 0;
    for (const Cue& c : cues) {
        GpsSample fix;
        if (c.paren && !lat_first) {
            fix.longitude = c.a;
            fix.latitude = c.b;
        } else {
            fix.latitude = c.a;
            fix.longitude = c.b;
        }
        if (c.has_time) {
            fix.time_us = c.time_us;
        } else {
            if (!have_origin) {
                origin_utc = c.utc_us;
                have_origin = true;
            }
            fix.time_us = gps_sub_sat(c.utc_us, origin_utc);
        }
        fix.has_utc = c.has_utc;
        fix.utc_us = c.utc_us;
        if (c.has_alt)
            gps_fix_set_altitude(&fix, c.alt);
        if (c.has_speed)
            gps_fix_set_motion(&fix, true, c.speed, false, 0);
        if (!gps_fix_add(track, fix))
            gps_issue_add_line(track, c.line, "cue coordinates out of range");
    }
}
