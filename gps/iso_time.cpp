/*
 * Checks the fixed 19-character date and time by position, then applies an optional fraction and
 * zone offset to get UTC microseconds; text after those is ignored.
 */
#include "iso_time.h"

#include <cctype>

#include "gps_fix.h"
#include "text_digits.h"

namespace
{

bool digits_at(const char* p, const char* end, int n, int* out)
{
    return end - p >= n && gps_parse_digits(p, size_t(n), out);
}

} // namespace

bool gps_parse_iso_time(const char* p, const char* end, int64_t* utc_us)
{
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    int y, mo, d, h, mi, s;
    // The length test must come before the first index into p, since the range need not end in a
    // NUL.
    if (!digits_at(p, end, 4, &y) || end - p < 19 || p[4] != '-' ||
        !digits_at(p + 5, end, 2, &mo) || p[7] != '-' || !digits_at(p + 8, end, 2, &d) ||
        (p[10] != 'T' && p[10] != ' ') || !digits_at(p + 11, end, 2, &h) || p[13] != ':' ||
        !digits_at(p + 14, end, 2, &mi) || p[16] != ':' || !digits_at(p + 17, end, 2, &s))
        return false;
    // Second 60 is let through for leap seconds; 23:59:60 becomes the next day's 00:00:00.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return false;
    p += 19;
    int64_t frac_us = 0;
    if (p < end && *p == '.') {
        ++p;
        int64_t scale = 100000;
        while (p < end && *p >= '0' && *p <= '9') {
            // ".5" adds 500000. After six digits scale is 0, so further digits are consumed
            // without effect.
            frac_us += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    int64_t zone_s = 0;
    if (p < end && (*p == '+' || *p == '-')) {
        int zh = 0, zm = 0;
        const int sign = *p == '-' ? -1 : 1;
        if (digits_at(p + 1, end, 2, &zh)) {
            const char* q = p + 3;
            if (q < end && *q == ':')
                ++q;
            digits_at(q, end, 2, &zm);
            // The offset is subtracted at the end: 12:00:00+02:00 gives 7200 here and 10:00:00
            // UTC.
            zone_s = sign * (zh * 3600 + zm * 60);
        }
    }
    const int64_t days = gps_days_from_civil(y, unsigned(mo), unsigned(d));
    *utc_us = ((days * 86400 + h * 3600 + mi * 60 + s) - zone_s) * 1000000 + frac_us;
    return true;
}
