/*
 * Turns the text of one box into timed GPS fixes, trying two formats in turn. udat_read loads the
 * box and udat_parse first offers the text to the NMEA parser; only when that finds no fix does it
 * scan for bracketed records. Each record found there takes the next second, and bracketed_record
 * decodes its fields and hands back where the accelerometer digits begin, which add_readings then
 * spreads over that second. The small field readers move the shared text pointer only on success.
 */
#include "udat_box.h"

#include "gps_sources.h"

#include "accel_series.h"

#include "box_payload.h"
#include "nmea.h"
#include "text_digits.h"

#include <cstring>
#include <vector>

namespace
{

// "[digits]" of at most `max` digits (may be empty when `empty_ok`); *v its value.
bool bracket(const char*& p, const char* end, size_t max, bool empty_ok, int64_t* v, size_t* n)
{
    if (p >= end || *p != '[')
        return false;
    const char* q = p + 1;
    int64_t x = 0;
    size_t k = 0;
    // Stopping at max digits bounds x, and a longer number then fails for want of its bracket:
    // with max 8, "[123456789]" stops at the 9 and is refused.
    while (q < end && *q >= '0' && *q <= '9' && k < max) {
        x = x * 10 + (*q++ - '0');
        ++k;
    }
    if (q >= end || *q != ']' || (k == 0 && !empty_ok))
        return false;
    p = q + 1;
    *v = x;
    *n = k;
    return true;
}

bool letter(const char*& p, const char* end, char a, char b, char* out)
{
    if (end - p < 3 || p[0] != '[' || (p[1] != a && p[1] != b) || p[2] != ']')
        return false;
    *out = p[1];
    p += 3;
    return true;
}

// One bracketed record at p (the caller found 12 digits and "[1]").
bool bracketed_record(const char* p, const char* end, GpsSample* fix, const char** readings)
{
    int y, mo, d, h, mi, s;
    // Fifteen characters are the 12 digits of the stamp and "[1]"; the length is tested first, so
    // the fixed offsets stay inside the text.
    if (end - p < 15 || !gps_parse_digits(p, 2, &y) || !gps_parse_digits(p + 2, 2, &mo) ||
        !gps_parse_digits(p + 4, 2, &d) || !gps_parse_digits(p + 6, 2, &h) ||
        !gps_parse_digits(p + 8, 2, &mi) || !gps_parse_digits(p + 10, 2, &s) ||
        std::memcmp(p + 12, "[1]", 3) != 0)
        return false;
    const char* q = p + 15;
    char ns, ew;
    int64_t lat, lon, speed, course;
    size_t n;
    // bracket accepts any length up to its maximum, so the tests on n are what make the widths
    // exactly 8 and 9 digits.
    if (!letter(q, end, 'N', 'S', &ns) || !bracket(q, end, 8, false, &lat, &n) || n != 8 ||
        !letter(q, end, 'E', 'W', &ew) || !bracket(q, end, 9, false, &lon, &n) || n != 9)
        return false;
    // [alt]: optional sign, digits.
    if (q >= end || *q != '[')
        return false;
    const char* a = q + 1;
    const bool neg = a < end && *a == '-';
    if (a < end && (*a == '-' || *a == '+'))
        ++a;
    const char* alt_start = a;
    int64_t alt = 0;
    // Twelve digits at most keep alt well inside int64; a longer number stops on a digit and fails
    // the bracket test below.
    while (a < end && *a >= '0' && *a <= '9' && a - alt_start < 12)
        alt = alt * 10 + (*a++ - '0');
    if (a >= end || *a != ']')
        return false;
    // "[]" and "[-]" are both accepted as a record without an altitude.
    const bool has_alt = a > alt_start;
    q = a + 1;
    size_t speed_n, course_n;
    if (!bracket(q, end, 9, true, &speed, &speed_n) ||
        !bracket(q, end, 9, true, &course, &course_n))
        return false;
    // "[C<digits>]" (kilocalories) and at least one signed three-digit reading.
    if (q >= end || *q != '[')
        return false;
    ++q;
    if (q < end && *q == 'C')
        ++q;
    while (q < end && *q >= '0' && *q <= '9')
        ++q;
    int acc = 0;
    // The five characters are the closing bracket, a sign and three digits. A record with no
    // reading after it is refused as a whole, its position included.
    if (end - q < 5 || *q != ']' || (q[1] != '+' && q[1] != '-') ||
        !gps_parse_digits(q + 2, 3, &acc))
        return false;
    *readings = q + 1;
    // 48123456 is 48 degrees and 12.3456 minutes: 48 + 123456 / 600000.0 = 48.20576. The divisor
    // joins the 1e4 scale of the minutes and the 60 minutes of a degree.
    fix->latitude = (lat / 1000000 + (lat % 1000000) / 600000.0) * (ns == 'S' ? -1 : 1);
    fix->longitude = (lon / 1000000 + (lon % 1000000) / 600000.0) * (ew == 'W' ? -1 : 1);
    gps_fix_set_utc(fix, 2000 + y, mo, d, h, mi, s, 0);
    if (has_alt)
        gps_fix_set_altitude(fix, (neg ? -alt : alt) / 10.0);
    // The digit counts tell an empty "[]", which is unknown, from "[0]", which is a real zero.
    gps_fix_set_motion(fix, speed_n > 0, double(speed) * kKphToMps, course_n > 0, double(course));
    return gps_coordinates_valid(fix->latitude, fix->longitude);
}

// Signed three-digit readings at p, three to an accelerometer reading in
// 1/100 g, spread over the record's second from t_us.
void add_readings(const char* p, const char* end, int64_t t_us, int64_t offset, GpsTrack* track)
{
    std::vector<int> values;
    // Reading ends at the first text that is not a sign and three digits, so the end of the list
    // needs no count.
    for (int v = 0; end - p >= 4 && (*p == '+' || *p == '-') && gps_parse_digits(p + 1, 3, &v);
         p += 4)
        values.push_back(*p == '-' ? -v : v);
    // One or two values left over are dropped. With n = 10, reading 3 falls 300 ms into the
    // second; with n = 0 the loop never runs, so nothing is divided by zero.
    const int64_t n = int64_t(values.size() / 3);
    for (int64_t j = 0; j < n; ++j)
        gps_accel_add(track, offset, gps_add_sat(t_us, j * 1000000 / n),
                      values[size_t(3 * j)] / 100.0, values[size_t(3 * j + 1)] / 100.0,
                      values[size_t(3 * j + 2)] / 100.0);
}

} // namespace

void udat_parse(const char* text, size_t len, int64_t start_us, GpsTrack* track)
{
    if (!text)
        return;
    while (len > 0 && text[len - 1] == '\0')
        --len;
    std::vector<NmeaFix> fixes;
    // The NMEA attempt writes its issues to a scratch track, so text in the other format leaves no
    // false complaints in the caller's.
    GpsTrack scratch;
    nmea_parse_text(text, len, 1, &fixes, &scratch);
    if (!fixes.empty()) {
        gps_issues_append(track, scratch.issues);
        bool have_origin = false, have_utc_origin = false;
        int64_t origin = 0, utc_origin = 0;
        int64_t index = 0;
        for (const NmeaFix& f : fixes) {
            // Three clocks in rising order of preference: a second per fix, then UTC relative to
            // the first fix that has it, then the prefix relative to the first prefix. Prefixes
            // 500 and 1500 put the second fix 1 s after start_us.
            int64_t t = gps_add_sat(start_us, index++ * 1000000);
            const int64_t utc = nmea_fix_utc_us(f);
            if (utc >= 0) {
                if (!have_utc_origin) {
                    utc_origin = utc;
                    have_utc_origin = true;
                }
                t = gps_add_sat(start_us, gps_sub_sat(utc, utc_origin));
            }
            if (f.has_prefix) {
                if (!have_origin) {
                    origin = f.prefix_ms;
                    have_origin = true;
                }
                t = gps_add_sat(start_us, gps_sub_sat(f.prefix_ms, origin) * 1000);
            }
            gps_fix_add(track, nmea_gps_fix(f, t));
        }
        return;
    }
    const char* end = text + len;
    int64_t index = 0;
    for (const char* p = text; end - p >= 15; ++p) {
        int stamp = 0;
        // A digit just before p means p is inside a longer number. The 12 digits are tested in two
        // halves because all of them would not fit an int; their value is not used.
        if (p[12] != '[' || p[13] < '0' || p[13] > '9' || p[14] != ']' ||
            (p > text && p[-1] >= '0' && p[-1] <= '9') || !gps_parse_digits(p, 6, &stamp) ||
            !gps_parse_digits(p + 6, 6, &stamp))
            continue;
        // Every record is a second; "[1]" ones have a fix.
        const int64_t t_us = gps_add_sat(start_us, index++ * 1000000);
        GpsSample fix;
        const char* readings = nullptr;
        if (p[13] == '1' && bracketed_record(p, end, &fix, &readings)) {
            fix.time_us = t_us;
            gps_fix_add(track, fix);
            add_readings(readings, end, t_us, p - text, track);
        }
        // With the loop's own step this passes the 15 characters of the stamp and flag. The fields
        // after them are scanned again, but hold no run that looks like a stamp.
        p += 14;
    }
}

bool udat_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    const size_t before = track->fixes.size();
    Mp4Box box;
    if (!mp4_box_find(file, 0, file->size, mp4_fourcc("udat"), &box))
        return false;
    std::vector<uint8_t> payload;
    if (box_payload_read(file, box, 16 << 20, &payload, track))
        udat_parse(reinterpret_cast<const char*>(payload.data()), payload.size(), start_us, track);
    // Counting from before means fixes already in the track from elsewhere do not make this true.
    return track->fixes.size() > before;
}

extern const GpsSource gps_source_udat = {"udat", gps_source_has_boxes,
                                          gps_source_read_box<udat_read>};
