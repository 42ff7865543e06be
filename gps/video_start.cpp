/*
 * Finds a UTC start time for a video from its container metadata, falling back to digits in the
 * file name. gps_video_start_utc tries the metadata through gps_parse_iso8601, then
 * gps_time_from_file_name, which tests each run of digits with fields_at until one reads as a real
 * date.
 */
#include "video_start.h"

#include "gps_fix.h"
#include "track_rules.h"

#include <cctype>
#include <cstdlib>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

bool digits(const std::string& s, size_t at, size_t n, int64_t* v)
{
    if (at + n > s.size())
        return false;
    int64_t x = 0;
    for (size_t i = at; i < at + n; ++i) {
        // The cast matters for names with bytes above 127: isdigit is undefined for negative
        // values.
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        x = x * 10 + (s[i] - '0');
    }
    *v = x;
    return true;
}

bool separator(char c)
{
    return c == '_' || c == '-' || c == ' ' || c == '.' || c == ':' || c == 'T';
}

// Days in `month` (1-12) of `year`: a name's 29 February counts only in a
// leap year, and no month has a 31st it lacks.
int64_t days_in_month(int64_t year, int64_t month)
{
    static const int64_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads the fields from `at` with field widths `w` (the first a year of 4 or
// 2 digits), each followed optionally by one separator.
bool fields_at(const std::string& s, size_t at, int year_digits, int64_t* utc_us)
{
    int64_t f[6];
    const size_t widths[6] = {static_cast<size_t>(year_digits), 2, 2, 2, 2, 2};
    size_t p = at;
    for (int k = 0; k < 6; ++k) {
        if (!digits(s, p, widths[k], &f[k]))
            return false;
        p += widths[k];
        if (k < 5 && p < s.size() && separator(s[p]))
            ++p;
    }
    // Two-digit years match more loosely, so a digit right after the seconds refuses them. After a
    // four-digit year more digits may follow, as in "20240309143000123".
    if (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && year_digits == 2)
        return false; // a longer number than a time stamp
    if (year_digits == 2)
        f[0] += 2000;
    // The month is tested before days_in_month is called, because that function uses it as an
    // array index.
    if (f[0] < 2000 || f[0] > 2099 || f[1] < 1 || f[1] > 12 || f[2] > days_in_month(f[0], f[1]))
        return false;
    return gps_utc_from_civil(f[0], f[1], f[2], f[3], f[4], f[5], 0, utc_us);
}

} // namespace

bool gps_time_from_file_name(const std::string& path, int64_t* utc_us)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (size_t i = 0; i < name.size(); ++i) {
        // Only the first digit of a run is tried, so a stamp is not picked out of the middle of a
        // longer number.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) ||
            (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))))
            continue;
        // The four-digit reading goes first. "240309_143000" fails it, as year 2403, month 09, day
        // 14, hour 30 and minute 00 leave no digits for the seconds, and then reads as 2024-03-09
        // 14:30:00.
        if (fields_at(name, i, 4, utc_us) || fields_at(name, i, 2, utc_us))
            return true;
    }
    return false;
}

bool gps_parse_iso8601(const std::string& text, int64_t* utc_us)
{
    int64_t y, mo, d, h, mi, s;
    // The length test covers the fixed positions up to index 18, so the single-character tests
    // need no bounds of their own.
    if (text.size() < 19 || !digits(text, 0, 4, &y) || text[4] != '-' || !digits(text, 5, 2, &mo) ||
        text[7] != '-' || !digits(text, 8, 2, &d) || (text[10] != 'T' && text[10] != ' ') ||
        !digits(text, 11, 2, &h) || text[13] != ':' || !digits(text, 14, 2, &mi) ||
        text[16] != ':' || !digits(text, 17, 2, &s))
        return false;
    int64_t micros = 0;
    size_t p = 19;
    if (p < text.size() && text[p] == '.') {
        // The first decimal counts 100000 us, so ".5" gives 500000. After six digits scale is 0
        // and further ones add nothing.
        int64_t scale = 100000;
        for (++p; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p) {
            micros += (text[p] - '0') * scale;
            scale /= 10;
        }
    }
    // A zone offset such as "+01:00" is refused here rather than read as if it were UTC.
    if (p < text.size() && text[p] != 'Z')
        return false;
    return gps_utc_from_civil(y, mo, d, h, mi, s, micros, utc_us);
}

bool gps_video_start_utc(const AVFormatContext* format, const std::string& path, int64_t* utc_us)
{
    if (format && format->metadata) {
        const AVDictionaryEntry* e = av_dict_get(format->metadata, "creation_time", nullptr, 0);
        int64_t t;
        // The result goes through t, so a creation time from before 2000 never reaches the caller
        // and the file name is tried instead.
        if (e && e->value && gps_parse_iso8601(e->value, &t) && t >= kUtcYear2000Us) {
            *utc_us = t;
            return true;
        }
    }
    return gps_time_from_file_name(path, utc_us);
}
