/*
 * Reads one text record of unknown layout into a fix and an accelerometer reading.
 * text_telemetry_decode tries the layouts in a fixed order, and the first that matches fills a
 * scratch fix, whose coordinates are then checked in one place. Two of the layouts undo a byte
 * substitution or shift first and hand the result to the same search for an RMC sentence. The
 * accelerometer is looked for separately, so a record can give one without a fix. The layout
 * functions here write to the fix only after their required parts have matched, so a failed try
 * leaves nothing behind for the next.
 */
#include "text_telemetry.h"

#include "byte_view.h"
#include "encrypted_text.h"
#include "nmea.h"
#include "text_digits.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// `p` must not lie past `end`: the distance is taken as unsigned, so a negative one would look
// huge.
bool digits_at(const char* p, const char* end, size_t n, int* out)
{
    return size_t(end - p) >= n && gps_parse_digits(p, n, out);
}

// Unsigned decimal "12.345" (digits, one point); *after past it.
bool decimal_at(const char* p, const char* end, double* out, const char** after)
{
    double v = 0, scale = 1;
    bool point = false, any = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            any = true;
            // Above 1e12 further whole digits are passed over but not added: the value stays
            // bounded and *after still lands behind the whole number.
            if (point) {
                scale /= 10;
                v += (*p - '0') * scale;
            } else if (v < 1e12) {
                v = v * 10 + (*p - '0');
            }
        } else {
            break;
        }
    }
    if (!any)
        return false;
    *out = v;
    *after = p;
    return true;
}

// Blanks may stand before the sign but not after it: " -5" is read, "- 5" is not. *out is left
// alone on false.
bool signed_at(const char* p, const char* end, double* out, const char** after)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+'))
        neg = *p++ == '-';
    if (!decimal_at(p, end, out, after))
        return false;
    if (neg)
        *out = -*out;
    return true;
}

// Works on a byte range, so the text needs no closing NUL and may contain NULs.
const char* find(const char* p, const char* end, const char* what)
{
    const size_t n = std::strlen(what);
    for (; p < end && size_t(end - p) >= n; ++p)
        if (std::memcmp(p, what, n) == 0)
            return p;
    return nullptr;
}

// Matches "$G:yyyy-mm-dd hh:mm:ss-N<lat>-E<lon>-S<speed>". The dashes are separators, so the
// numbers are unsigned and the letters carry the sign; the 'S' before the speed is a tag, not
// south. "-S33.5-W70.6-S36" gives latitude -33.5, longitude -70.6 and speed 36 times kKphToMps.
bool g_form(const char* p, const char* end, GpsSample* fix)
{
    const char* g = find(p, end, "$G:");
    if (!g)
        return false;
    const char* q = g + 3;
    int y, mo, d, h, mi, s;
    // The length test comes first because the separators up to q[19] are read directly.
    if (end - q < 20 || !digits_at(q, end, 4, &y) || q[4] != '-' ||
        !digits_at(q + 5, end, 2, &mo) || q[7] != '-' || !digits_at(q + 8, end, 2, &d) ||
        q[10] != ' ' || !digits_at(q + 11, end, 2, &h) || q[13] != ':' ||
        !digits_at(q + 14, end, 2, &mi) || q[16] != ':' || !digits_at(q + 17, end, 2, &s) ||
        q[19] != '-')
        return false;
    q += 20;
    double lat, lon, speed;
    const char* after;
    if (q >= end || (*q != 'N' && *q != 'S'))
        return false;
    const char ns = *q++;
    if (!decimal_at(q, end, &lat, &after) || after + 1 >= end || *after != '-' ||
        (after[1] != 'E' && after[1] != 'W'))
        return false;
    const char ew = after[1];
    if (!decimal_at(after + 2, end, &lon, &after) || after + 1 >= end || *after != '-' ||
        after[1] != 'S' || !decimal_at(after + 2, end, &speed, &after))
        return false;
    fix->latitude = ns == 'S' ? -lat : lat;
    fix->longitude = ew == 'W' ? -lon : lon;
    gps_fix_set_utc(fix, y, mo, d, h, mi, s, 0);
    gps_fix_set_motion(fix, true, speed * kKphToMps, false, 0);
    return true;
}

// Matches "GPS (lon, lat" with longitude first in each record. Height and speed are optional: when
// they are missing or unreadable, the position still counts.
bool drone_form(const char* p, const char* end, GpsSample* fix)
{
    const char* g = find(p, end, "GPS (");
    if (!g)
        return false;
    double lon, lat;
    const char* after;
    if (!signed_at(g + 5, end, &lon, &after) || after >= end || *after != ',' ||
        !signed_at(after + 1, end, &lat, &after))
        return false;
    fix->latitude = lat;
    fix->longitude = lon;
    for (const char* h = find(p, end, "H "); h; h = find(h + 1, end, "H ")) {
        double alt;
        // The 'H' must start a word and its number must end in 'm'; otherwise the search goes on
        // to the next "H ".
        if ((h == p || h[-1] == ' ' || h[-1] == ',') && signed_at(h + 2, end, &alt, &after) &&
            after < end && *after == 'm') {
            gps_fix_set_altitude(fix, alt);
            break;
        }
    }
    if (const char* hs = find(p, end, "H.S ")) {
        double v;
        if (signed_at(hs + 4, end, &v, &after))
            gps_fix_set_motion(fix, true, v, false, 0);
    }
    return true;
}

// Field i (0-based) of a comma-separated line.
bool field(const char* p, const char* end, int i, const char** b, const char** e)
{
    // Too few commas give false, while an empty field is found with *b == *e: field 1 of "A,,5" is
    // empty.
    for (int k = 0; k < i; ++k) {
        const char* c = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        if (!c)
            return false;
        p = c + 1;
    }
    const char* c = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
    *b = p;
    *e = c ? c : end;
    return true;
}

// Matches "A,ddmmyy,hhmmss[.frac],lat,N,lon,E,speed,altitudeM,x,y,z;". Date, time and position are
// required. Speed, altitude and accelerometer are each left out when their field does not fit.
bool mini_form(const char* p, const char* end, GpsSample* fix, AccelAxes* accel)
{
    int d, mo, y, h, mi, s;
    // Sixteen bytes cover the fixed date and time and also p[15], which is read below to see
    // whether a fraction follows.
    if (end - p < 16 || p[0] != 'A' || p[1] != ',' || !digits_at(p + 2, end, 2, &d) ||
        !digits_at(p + 4, end, 2, &mo) || !digits_at(p + 6, end, 2, &y) || p[8] != ',' ||
        !digits_at(p + 9, end, 2, &h) || !digits_at(p + 11, end, 2, &mi) ||
        !digits_at(p + 13, end, 2, &s))
        return false;
    const char *b, *e, *after;
    double lat, lon;
    // after != e demands that the number fills its field, so trailing characters reject the
    // record.
    if (!field(p, end, 3, &b, &e) || !decimal_at(b, e, &lat, &after) || after != e ||
        !field(p, end, 4, &b, &e) || e - b != 1 || (*b != 'N' && *b != 'S'))
        return false;
    const char ns = *b;
    if (!field(p, end, 5, &b, &e) || !decimal_at(b, e, &lon, &after) || after != e ||
        !field(p, end, 6, &b, &e) || e - b != 1 || (*b != 'E' && *b != 'W'))
        return false;
    const char ew = *b;
    // Degrees and minutes share one number: 3330.0 is 33 degrees 30 minutes, or 33.5 degrees.
    const double la = gps_ddmm_to_degrees(lat), lo = gps_ddmm_to_degrees(lon);
    if (!std::isfinite(la) || !std::isfinite(lo))
        return false;
    fix->latitude = ns == 'S' ? -la : la;
    fix->longitude = ew == 'W' ? -lo : lo;
    double frac = 0;
    // Parsing starts at the point itself, so ".25" reads as 0.25 and becomes 250000 us. The modulo
    // keeps the microseconds below a full second.
    if (p[15] == '.')
        decimal_at(p + 15, end, &frac, &after);
    gps_fix_set_utc(fix, 2000 + y, mo, d, h, mi, s, int64_t(std::llround(frac * 1e6)) % 1000000);
    double v;
    // A speed counts only when it is written with a decimal point.
    if (field(p, end, 7, &b, &e) && decimal_at(b, e, &v, &after) && after == e &&
        std::memchr(b, '.', size_t(e - b)))
        gps_fix_set_motion(fix, true, v * kKphToMps, false, 0);
    // The closing 'M' is cut off before parsing, and the number must reach right up to it.
    if (field(p, end, 8, &b, &e) && e > b && e[-1] == 'M' && signed_at(b, e - 1, &v, &after) &&
        after == e - 1)
        gps_fix_set_altitude(fix, v);
    // The accelerometer in m/s² (a camera at rest reads about 9.8 on one
    // axis), the last value ending in ';'.
    double a[3];
    bool ok = true;
    for (int i = 0; ok && i < 3; ++i) {
        const char* stop = nullptr;
        ok = field(p, end, 9 + i, &b, &e);
        if (ok && i == 2) {
            // No comma follows the third value, so its field may run to the end of the text; the
            // ';' marks where the number stops.
            stop = static_cast<const char*>(std::memchr(b, ';', size_t(e - b)));
            ok = stop != nullptr;
            e = ok ? stop : e;
        }
        ok = ok && signed_at(b, e, &a[i], &after) && after == e;
    }
    // All three axes or none: one unreadable value leaves the reading absent. Dividing by
    // kStandardGravity turns m/s² into g, so 9.8 becomes about 1.
    if (ok && accel) {
        accel->present = true;
        for (int i = 0; i < 3; ++i)
            accel->g[i] = a[i] / kStandardGravity;
    }
    return true;
}

// The first RMC sentence in [p, end), with or without its '$'.
bool rmc_anywhere(const char* p, const char* end, GpsSample* fix)
{
    for (const char* r = find(p, end, "RMC,"); r; r = find(r + 1, end, "RMC,")) {
        // Two capital letters must stand before "RMC,", as "GP" does in "GPRMC,". The distance is
        // tested first, since r[-2] would otherwise lie before the text.
        if (r - p < 2 || r[-1] < 'A' || r[-1] > 'Z' || r[-2] < 'A' || r[-2] > 'Z')
            continue;
        // The sentence is copied behind a fresh '$', so it parses the same whether or not the text
        // had one. It ends at a line end, ';', NUL, '~' or the end of the text.
        std::string line = "$";
        const char* stop = r - 2;
        while (stop < end && *stop != '\r' && *stop != '\n' && *stop != ';' && *stop != '\0' &&
               *stop != '~')
            ++stop;
        line.append(r - 2, stop);
        NmeaSentence s;
        const char* error = nullptr;
        // A sentence that fails to parse or is not marked valid does not end the search; a later
        // one may still give the fix.
        if (!nmea_parse_sentence(line.data(), line.size(), &s, &error) || !s.valid)
            continue;
        fix->latitude = s.latitude;
        fix->longitude = s.longitude;
        // Without a date the time of day alone cannot be placed, so the UTC stays unset.
        if (s.has_date) {
            fix->has_utc = true;
            fix->utc_us = (s.days * 86400000 + s.ms_of_day) * 1000;
        }
        gps_fix_set_motion(fix, s.motion.has_speed, s.motion.speed_mps, s.motion.has_course,
                           s.motion.course_deg);
        return true;
    }
    return false;
}

// "X<x>Y<y>Z<z>G<magnitude>$" at p: the accelerometer in g.
void xyz_prefix(const char* p, const char* end, AccelAxes* accel)
{
    static const char keys[] = "XYZG";
    double v[4];
    // The four letters must follow each other in this order with a number after each.
    // "X0.1Y-0.2Z0.9G1.0$" gives 0.1, -0.2 and 0.9; the magnitude has to be present but is not
    // kept.
    for (int i = 0; i < 4; ++i) {
        const char* after = nullptr;
        if (p >= end || *p != keys[i] || !signed_at(p + 1, end, &v[i], &after))
            return;
        p = after;
    }
    if (p >= end || *p != '$' || !accel)
        return;
    accel->present = true;
    for (int i = 0; i < 3; ++i)
        accel->g[i] = v[i];
}

// The record must end in '*', two upper-case hex digits and '~'. The bytes before that ending are
// mapped through the alphabet and must then hold an 'X' block with a '$' after it and a valid RMC
// sentence. The accelerometer is read only once the fix is found.
bool roadhawk_form(const char* p, const char* end, GpsSample* fix, AccelAxes* accel)
{
    const size_t n = size_t(end - p);
    if (n < 5 || end[-1] != '~' || end[-4] != '*')
        return false;
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    if (!hex(end[-3]) || !hex(end[-2]))
        return false;
    static const char alphabet[] = "-I8XQWRVNZOYPUTA0B1C2SJ9K.L,M$D3E4F5G6H7";
    std::string decoded(p, n - 4);
    for (char& c : decoded) {
        const int k = static_cast<unsigned char>(c) - 43;
        // Bytes outside the table stay as they are; the - 1 leaves out the literal's closing NUL.
        if (k >= 0 && k < int(sizeof alphabet - 1))
            c = alphabet[k];
    }
    const size_t x = decoded.find('X');
    if (x == std::string::npos || decoded.find('$', x) == std::string::npos)
        return false;
    if (!rmc_anywhere(decoded.data(), decoded.data() + decoded.size(), fix))
        return false;
    xyz_prefix(decoded.data() + x, decoded.data() + decoded.size(), accel);
    return true;
}

// "PNDM" (after an optional 4-byte size word): u16 BE speed (mph) at 8,
// i32 BE latitude and longitude at 12 and 16, in 180 / 2^31 degrees.
bool pndm_form(const char* p, const char* end, GpsSample* fix)
{
    const size_t n = size_t(end - p);
    size_t skip = 0;
    // With a size word in front, the offsets below count from the tag, so both variants share the
    // same reads.
    if (n >= 8 && p[0] == 0 && std::memcmp(p + 4, "PNDM", 4) == 0)
        skip = 4;
    else if (n < 4 || std::memcmp(p, "PNDM", 4) != 0)
        return false;
    // The longitude ends at byte 20, so this one test covers the three reads below, whose results
    // are not checked.
    if (n < 20 + skip)
        return false;
    const ByteView v{reinterpret_cast<const uint8_t*>(p) + skip, n - skip};
    uint32_t lat = 0, lon = 0;
    uint16_t mph = 0;
    bv_u16be(v, 8, &mph);
    bv_u32be(v, 12, &lat);
    bv_u32be(v, 16, &lon);
    // The cast to signed gives south and west their negative values: 0x40000000 is 90 degrees,
    // 0xC0000000 is -90.
    fix->latitude = int32_t(lat) * (180.0 / 2147483648.0);
    fix->longitude = int32_t(lon) * (180.0 / 2147483648.0);
    // A mile is 1609.344 m, so 10 mph becomes 4.4704 m/s.
    gps_fix_set_motion(fix, true, mph * 1609.344 / 3600.0, false, 0);
    return true;
}

// A NUL, text shifted by a constant, a line feed: the constant is what makes
// the fourth-last byte the '*' of the RMC checksum.
bool shifted_form(const char* p, const char* end, GpsSample* fix)
{
    const size_t n = size_t(end - p);
    if (n <= 5 || p[0] != 0 || end[-1] != '\n')
        return false;
    // If the fourth-last byte is 47, the constant is 42 - 47 = -5 and 5 is taken from each byte,
    // wrapping within 0..255.
    const int dif = '*' - static_cast<unsigned char>(end[-4]);
    std::string text(p + 1, end - 1);
    for (char& c : text)
        c = char((static_cast<unsigned char>(c) + dif) & 0xff);
    const size_t dollar = text.find('$');
    // Confirms the derived constant: a wrong one would hardly give '$', two characters and "RMC,".
    // Those are the 7 bytes asked for.
    if (dollar == std::string::npos || text.size() - dollar < 7 ||
        text.compare(dollar + 3, 4, "RMC,") != 0)
        return false;
    return rmc_anywhere(text.data() + dollar, text.data() + text.size(), fix);
}

} // namespace

// Reads the "$GS:" and "$BEGINGSENSOR:" tags. The scan does not stop at the first match, so the
// last readable tag wins. `accel` must not be null; it is left alone when no tag can be read.
bool text_telemetry_accel_tags(const char* text, size_t len, AccelAxes* accel)
{
    if (!text)
        return false;
    const char* end = text + len;
    bool found = false;
    for (const char* p = find(text, end, "$"); p; p = find(p + 1, end, "$")) {
        double v[3];
        const char* q = nullptr;
        const bool gs = size_t(end - p) > 4 && std::memcmp(p, "$GS:", 4) == 0;
        const bool begin = size_t(end - p) > 14 && std::memcmp(p, "$BEGINGSENSOR:", 14) == 0;
        if (!gs && !begin)
            continue;
        // For the long tag, 13 stops on its closing ':', so the first number is preceded by a
        // colon just like the other two.
        q = p + (gs ? 4 : 13);
        bool ok = true;
        for (int i = 0; ok && i < 3; ++i) {
            const char* after = nullptr;
            if (begin) {
                // ":+0.012" each, sign and point required.
                ok = q < end && *q == ':' && q + 1 < end && (q[1] == '+' || q[1] == '-') &&
                     signed_at(q + 1, end, &v[i], &after) &&
                     std::memchr(q, '.', size_t(after - q)) != nullptr;
            } else {
                // The first number follows the tag directly, the other two a comma.
                ok = (i == 0 || (q < end && *q == ',')) &&
                     signed_at(i == 0 ? q : q + 1, end, &v[i], &after);
            }
            q = after;
        }
        if (!ok)
            continue;
        found = true;
        accel->present = true;
        // The three numbers are stored in another axis order, each with its own offset and 1000 to
        // one g: 4708, -2432, -361 gives 0, 0, 1.
        if (gs) {
            accel->g[0] = (v[1] + 2432) / 1000;
            accel->g[1] = (v[2] + 361) / 1000;
            accel->g[2] = (v[0] - 3708) / 1000;
        } else {
            for (int i = 0; i < 3; ++i)
                accel->g[i] = v[i];
        }
    }
    return found;
}

bool text_telemetry_decode(const char* text, size_t len, GpsSample* fix, AccelAxes* accel)
{
    if (!text || len == 0)
        return false;
    const char* end = text + len;
    GpsSample f;
    AccelAxes a;
    // The first layout that matches ends the chain, so the order decides when a text would fit
    // several.
    bool ok = shifted_form(text, end, &f) || pndm_form(text, end, &f) || g_form(text, end, &f);
    if (!ok && encrypted_text_matches(ByteView{reinterpret_cast<const uint8_t*>(text), len})) {
        const char* error = nullptr;
        ok = encrypted_text_decode(ByteView{reinterpret_cast<const uint8_t*>(text), len}, &f,
                                   &error);
    }
    // rmc_anywhere stands last because it takes a sentence from any place in the text, while the
    // others ask for a particular form.
    if (!ok)
        ok = drone_form(text, end, &f) || mini_form(text, end, &f, &a) ||
             roadhawk_form(text, end, &f, &a) || rmc_anywhere(text, end, &f);
    // One check for every layout. A match with coordinates out of range ends without a fix; the
    // remaining layouts are not tried.
    ok = ok && gps_coordinates_valid(f.latitude, f.longitude);
    if (!a.present)
        xyz_prefix(text, end, &a); // the plain form of the Roadhawk text, fix or none
    // Used only when neither the matched layout nor the prefix gave a reading, so the tags never
    // replace one.
    if (!a.present)
        text_telemetry_accel_tags(text, len, &a);
    // Written even when there is no fix, so the caller can use the reading when false is returned.
    // *fix is changed only on success, and empty input returns before either is touched.
    if (accel)
        *accel = a;
    if (!ok)
        return false;
    *fix = f;
    return true;
}
