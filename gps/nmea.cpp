/*
 * Turns RMC and GGA text into fixes and puts them on a track. nmea_parse_sentence decodes one
 * sentence on its own; nmea_parse_piece walks the lines, feeds it and merges neighbouring
 * sentences with the same time of day into parser->cur. That fix reaches the output once a
 * sentence with another time arrives or nmea_parse_finish runs, so a caller feeding pieces must
 * finish after the last one. The merge state sits in NmeaParser, so the pieces of one text must go
 * through one parser in order. nmea_fixes_add_from then places the fixes in stream time.
 */
#include "nmea.h"

#include "text_digits.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// A view into the caller's text: it owns nothing, has no terminating NUL and is usable only while
// that text lives.
struct Field {
    const char* p;
    size_t n;
};

// Plain decimal "123.456": digits with at most one point. No sign, no exponent.
bool parse_decimal(Field f, double* out)
{
    if (f.n == 0 || f.n > 20)
        return false;
    double v = 0, scale = 1;
    bool point = false, digits = false;
    for (size_t i = 0; i < f.n; ++i) {
        const char c = f.p[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            // "12.34" goes 1, 12, then 12 + 3 * 0.1 and + 4 * 0.01. A second point falls through
            // to the failing branch.
            if (point) {
                scale /= 10;
                v += (c - '0') * scale;
            } else {
                v = v * 10 + (c - '0');
            }
        } else {
            return false;
        }
    }
    // A lone "." passes the loop without giving a number.
    if (!digits)
        return false;
    *out = v;
    return true;
}

// hhmmss[.sss]
bool parse_time(Field f, int64_t* ms)
{
    int h, m, s;
    // The length test must come first, since the digit reads reach up to f.p + 5. Second 60 is let
    // through for leap seconds, so 235960 gives 86400000, a full day.
    if (f.n < 6 || !gps_parse_digits(f.p, 2, &h) || !gps_parse_digits(f.p + 2, 2, &m) ||
        !gps_parse_digits(f.p + 4, 2, &s) || h > 23 || m > 59 || s > 60)
        return false;
    double frac = 0;
    if (f.n > 6) {
        if (f.p[6] != '.')
            return false;
        // The point stays in the field so that ".25" reads as 0.25: 123519.25 becomes 45319 s *
        // 1000 + 250 = 45319250 ms. A bare trailing point counts as no fraction.
        Field rest{f.p + 6, f.n - 6};
        if (f.n > 7 && !parse_decimal(rest, &frac))
            return false;
    }
    *ms = (int64_t(h) * 3600 + m * 60 + s) * 1000 + std::llround(frac * 1000);
    return true;
}

// ddmmyy
bool parse_date(Field f, int64_t* days)
{
    // Two-digit years from 70 up belong to the 1900s, the rest to the 2000s: 230394 is in 1994,
    // 230324 in 2024. The result therefore never lies before 1970.
    int d, m, y;
    if (f.n != 6 || !gps_parse_digits(f.p, 2, &d) || !gps_parse_digits(f.p + 2, 2, &m) ||
        !gps_parse_digits(f.p + 4, 2, &y) || d < 1 || d > 31 || m < 1 || m > 12)
        return false;
    *days = gps_days_from_civil(y >= 70 ? 1900 + y : 2000 + y, unsigned(m), unsigned(d));
    return true;
}

// The `latitude` flag picks both the accepted letters and the limit, so swapped fields fail.
// 4807.038 with 'S' is 48 + 7.038 / 60 = 48.1173, stored as -48.1173. *out is left alone on
// failure.
bool parse_coordinate(Field value, Field hemi, bool latitude, double* out)
{
    double v;
    if (!parse_decimal(value, &v) || hemi.n != 1)
        return false;
    const char h = hemi.p[0];
    double sign;
    if (latitude && (h == 'N' || h == 'S'))
        sign = h == 'S' ? -1 : 1;
    else if (!latitude && (h == 'E' || h == 'W'))
        sign = h == 'W' ? -1 : 1;
    else
        return false;
    const double deg = gps_ddmm_to_degrees(v);
    // parse_decimal takes no sign, so testing the upper limit is enough; the sign comes from the
    // letter afterwards.
    if (!std::isfinite(deg) || deg > (latitude ? 90.0 : 180.0))
        return false;
    *out = sign * deg;
    return true;
}

} // namespace

// Builds the result in a local and copies it to *out at the very end, so a failed parse leaves
// *out untouched and sets only *error.
bool nmea_parse_sentence(const char* text, size_t len, NmeaSentence* out, const char** error)
{
    // Cut at the checksum or line end.
    size_t end = 0;
    while (end < len && text[end] != '*' && text[end] != '\r' && text[end] != '\n' &&
           text[end] != '\0')
        ++end;
    // Six characters cover '$', two talker letters and three type letters, which keeps the memcmp
    // calls below inside the text.
    if (end < 6 || text[0] != '$') {
        *error = "not an NMEA sentence";
        return false;
    }
    for (int i = 1; i <= 2; ++i) {
        if (text[i] < 'A' || text[i] > 'Z') {
            *error = "bad talker id";
            return false;
        }
    }
    const bool rmc = std::memcmp(text + 3, "RMC", 3) == 0;
    const bool gga = std::memcmp(text + 3, "GGA", 3) == 0;
    // nmea_parse_piece compares this exact message to skip other sentence kinds quietly, so the
    // two strings must change together.
    if (!rmc && !gga) {
        *error = "not an RMC or GGA sentence";
        return false;
    }
    Field fields[20];
    size_t nf = 0;
    size_t pos = 6;
    if (pos >= end || text[pos] != ',') {
        *error = "no fields";
        return false;
    }
    // Each round starts on a comma. Empty fields are kept with n == 0, so every field keeps its
    // fixed index: ",1,,3" gives "1", "" and "3". fields[0] is the time, as the type word is not
    // counted. Fields beyond 20 are ignored.
    while (pos < end && nf < 20) {
        ++pos; // skip ','
        size_t start = pos;
        while (pos < end && text[pos] != ',')
            ++pos;
        fields[nf++] = Field{text + start, pos - start};
    }
    NmeaSentence s;
    s.rmc = rmc;
    if (rmc) {
        // The date at index 8 is the last field read from an RMC.
        if (nf < 9) {
            *error = "RMC with too few fields";
            return false;
        }
        if (!parse_time(fields[0], &s.ms_of_day)) {
            *error = "RMC with a bad time";
            return false;
        }
        s.valid = fields[1].n == 1 && fields[1].p[0] == 'A';
        // A missing or bad date is no error; nmea_parse_piece then uses the date of an earlier
        // RMC.
        s.has_date = parse_date(fields[8], &s.days);
        double v = 0;
        // Cameras may leave speed and course empty. parse_decimal then fails, and the has_ flag
        // stays false instead of reporting a zero.
        if (parse_decimal(fields[6], &v)) {
            s.motion.has_speed = true;
            s.motion.speed_mps = static_cast<float>(v * kKnotsToMps);
        }
        if (parse_decimal(fields[7], &v)) {
            s.motion.has_course = true;
            s.motion.course_deg = static_cast<float>(v);
        }
        // Coordinates are examined only with a valid status, because a void sentence may carry
        // empty ones and must still parse.
        if (s.valid && (!parse_coordinate(fields[2], fields[3], true, &s.latitude) ||
                        !parse_coordinate(fields[4], fields[5], false, &s.longitude))) {
            *error = "RMC with bad coordinates";
            return false;
        }
    } else {
        // Index 5, the quality, is the last field a GGA must have; satellites and altitude check
        // the count themselves.
        if (nf < 6) {
            *error = "GGA with too few fields";
            return false;
        }
        if (!parse_time(fields[0], &s.ms_of_day)) {
            *error = "GGA with a bad time";
            return false;
        }
        int quality = 0;
        s.valid =
            fields[5].n >= 1 && gps_parse_digits(fields[5].p, fields[5].n, &quality) && quality > 0;
        if (s.valid)
            s.motion.fix_quality = static_cast<int8_t>(quality);
        int sats = 0;
        if (nf > 6 && fields[6].n >= 1 && gps_parse_digits(fields[6].p, fields[6].n, &sats))
            s.motion.satellites = static_cast<int8_t>(sats);
        if (nf > 8 && fields[8].n >= 1) {
            // parse_decimal refuses a sign, so the bool serves as an offset of 0 or 1 past it:
            // "-12.5" is read as 12.5 and negated. A lone "-" leaves an empty field, which is
            // rejected.
            const bool neg = fields[8].p[0] == '-';
            double alt = 0;
            if (parse_decimal(Field{fields[8].p + neg, fields[8].n - neg}, &alt)) {
                s.motion.has_altitude = true;
                s.motion.altitude_m = static_cast<float>(neg ? -alt : alt);
            }
        }
        if (s.valid && (!parse_coordinate(fields[1], fields[2], true, &s.latitude) ||
                        !parse_coordinate(fields[3], fields[4], false, &s.longitude))) {
            *error = "GGA with bad coordinates";
            return false;
        }
    }
    *out = s;
    return true;
}

int64_t nmea_fix_utc_us(const NmeaFix& fix)
{
    if (!fix.has_date)
        return -1;
    // Day 1 at 500 ms gives 86400500 ms, or 86400500000 us. Parsed dates start in 1970, so a real
    // result cannot be mistaken for -1.
    return (fix.days * 86400000 + fix.ms_of_day) * 1000;
}

GpsSample nmea_gps_fix(const NmeaFix& fix, int64_t time_us)
{
    GpsSample out;
    out.latitude = fix.latitude;
    out.longitude = fix.longitude;
    out.time_us = time_us;
    const int64_t utc = nmea_fix_utc_us(fix);
    out.has_utc = utc >= 0;
    out.utc_us = utc;
    gps_fix_set_motion(&out, fix.extra.has_speed, fix.extra.speed_mps, fix.extra.has_course,
                       fix.extra.course_deg);
    if (fix.extra.has_altitude)
        gps_fix_set_altitude(&out, fix.extra.altitude_m);
    out.satellites = fix.extra.satellites;
    out.fix_quality = fix.extra.fix_quality;
    return out;
}

void nmea_fixes_add_from(const std::vector<NmeaFix>& fixes, int64_t start_us, GpsTrack* track)
{
    if (fixes.empty())
        return;
    const int64_t first_ms = fixes.front().ms_of_day;
    for (const NmeaFix& f : fixes) {
        // Measured from the first fix, not the previous one. A run starting at 23:59:59 (86399000)
        // with a fix at 00:00:00.5 (500) gives -86398500, and adding a day makes 1500 ms.
        int64_t delta_ms = f.ms_of_day - first_ms;
        if (delta_ms < 0)
            delta_ms += 86400000; // midnight inside one run
        gps_fix_add(track, nmea_gps_fix(f, gps_add_sat(start_us, delta_ms * 1000)));
    }
}

// Closes the fix being built and keeps it only if no sentence voided it, it got coordinates in
// range and the list has room. A second call does nothing, as `open` is already false. Line number
// and last date survive.
void nmea_parse_finish(NmeaParser* parser, std::vector<NmeaFix>* fixes)
{
    NmeaParser& p = *parser;
    if (p.open && p.open_valid && p.open_has_coords && fixes->size() < kMaxFixes &&
        gps_coordinates_valid(p.cur.latitude, p.cur.longitude))
        fixes->push_back(p.cur);
    p.open = false;
}

void nmea_parse_piece(NmeaParser* parser, const char* text, size_t len, std::vector<NmeaFix>* fixes,
                      GpsTrack* issues)
{
    // These are references into *parser, not copies, so each change carries over to the next
    // piece.
    bool& have_date = parser->have_date;
    int64_t& last_days = parser->last_days;
    // The fix being built: all sentences so far with its time of day.
    bool& open = parser->open;
    bool& open_valid = parser->open_valid;
    bool& open_has_coords = parser->open_has_coords;
    bool& open_from_rmc = parser->open_from_rmc;
    NmeaFix& cur = parser->cur;
    auto flush = [&]() { nmea_parse_finish(parser, fixes); };
    size_t pos = 0;
    int64_t& line = parser->line;
    while (pos < len) {
        size_t eol = pos;
        while (eol < len && text[eol] != '\n' && text[eol] != '\r' && text[eol] != '\0')
            ++eol;
        const char* l = text + pos;
        const size_t n = eol - pos;
        if (n > 0) {
            size_t dollar = 0;
            while (dollar < n && l[dollar] != '$')
                ++dollar;
            bool has_prefix = false;
            int64_t prefix = 0;
            // At most 15 digits: ms since 1970 has 13, and more could overflow later sums.
            if (dollar < n && dollar >= 3 && l[0] == '[' && l[dollar - 1] == ']' && dollar <= 17) {
                // `dollar` is the prefix length with both brackets: "[5]" gives 3 and fifteen
                // digits give 17. Other text before '$' is ignored without an issue.
                has_prefix = true;
                for (size_t i = 1; i + 1 < dollar; ++i) {
                    if (l[i] < '0' || l[i] > '9') {
                        has_prefix = false;
                        break;
                    }
                    prefix = prefix * 10 + (l[i] - '0');
                }
            }
            NmeaSentence s;
            const char* error = nullptr;
            if (dollar >= n) {
                gps_issue_add_line(issues, line, "no NMEA sentence on the line");
            } else if (!nmea_parse_sentence(l + dollar, n - dollar, &s, &error)) {
                // Other sentence kinds (GSA, VTG, ...) are fine to skip quietly.
                if (std::strcmp(error, "not an RMC or GGA sentence") != 0)
                    gps_issue_add_line(issues, line, error);
            } else {
                // A void RMC supplies the date too, and it stays in force for later sentences that
                // have none.
                if (s.rmc && s.has_date) {
                    have_date = true;
                    last_days = s.days;
                }
                // Only neighbours merge: if the same time returns after another one, it starts a
                // new fix. The flush must come before `cur` is reset, or the finished fix would be
                // lost.
                if (!open || s.ms_of_day != cur.ms_of_day) {
                    flush();
                    open = true;
                    open_valid = true;
                    open_has_coords = false;
                    open_from_rmc = false;
                    cur = NmeaFix{};
                    cur.ms_of_day = s.ms_of_day;
                    cur.line = line;
                    cur.has_prefix = has_prefix;
                    cur.prefix_ms = prefix;
                }
                // One void sentence drops the whole fix; nothing sets open_valid again until the
                // next fix opens.
                if (!s.valid) {
                    open_valid = false;
                } else if (s.rmc || !open_from_rmc) {
                    // RMC coordinates win over GGA ones of the same fix.
                    cur.latitude = s.latitude;
                    cur.longitude = s.longitude;
                    open_has_coords = true;
                    // Remembering the source makes the order of the two sentences irrelevant: a
                    // GGA after an RMC is passed over, and an RMC after a GGA overwrites it.
                    open_from_rmc = s.rmc;
                }
                // Repeated for each sentence so that a GGA just past midnight, which starts with
                // yesterday's date, is corrected when the RMC of the same fix follows.
                cur.has_date = have_date;
                cur.days = last_days;
                // RMC and GGA fill different members of `extra`, so neither wipes what the other
                // supplied.
                if (s.valid && s.rmc) {
                    gps_fix_set_motion(&cur.extra, s.motion.has_speed, s.motion.speed_mps,
                                       s.motion.has_course, s.motion.course_deg);
                } else if (s.valid) {
                    if (s.motion.has_altitude)
                        gps_fix_set_altitude(&cur.extra, s.motion.altitude_m);
                    cur.extra.satellites = s.motion.satellites;
                    cur.extra.fix_quality = s.motion.fix_quality;
                }
            }
        }
        // CR LF is stepped over as one line end, so it counts once. A NUL ends a line without
        // raising the line number.
        if (eol < len && text[eol] == '\r' && eol + 1 < len && text[eol + 1] == '\n')
            ++eol;
        if (eol < len && text[eol] == '\n')
            ++line;
        else if (eol < len && text[eol] == '\r')
            ++line;
        pos = eol + 1;
    }
}

void nmea_parse_text(const char* text, size_t len, int64_t first_line, std::vector<NmeaFix>* fixes,
                     GpsTrack* issues)
{
    // A fresh parser means no date or open fix carries over from an earlier text.
    NmeaParser parser;
    parser.line = first_line;
    nmea_parse_piece(&parser, text, len, fixes, issues);
    nmea_parse_finish(&parser, fixes);
}
