/*
 * Converts between the times typed for an export and microseconds, strictly when reading (nothing
 * may be left over) and truncating to milliseconds when writing.
 */
#include "export_time.h"

#include <cstdio>

namespace
{
constexpr int64_t kMaxHours = 10000;

// Reads digits from *p into *value; false when there are none or too many.
bool read_digits(const char** p, int64_t* value, int* count)
{
    *value = 0;
    *count = 0;
    while (**p >= '0' && **p <= '9') {
        // Twelve digits at most keep the value well inside int64_t until the caller checks its
        // range.
        if (*count >= 12)
            return false;
        *value = *value * 10 + (**p - '0');
        ++*count;
        ++*p;
    }
    return *count > 0;
}
} // namespace

// Writes *us only when the whole text is accepted.
bool export_parse_time(const char* text, int64_t* us)
{
    if (!text || !*text)
        return false;
    const char* p = text;
    int64_t fields[3] = {0, 0, 0};
    int n = 0;
    for (;;) {
        int digits = 0;
        // Each field needs a digit, so "1:", ":30" and ".5" all fail here.
        if (n >= 3 || !read_digits(&p, &fields[n], &digits))
            return false;
        ++n;
        if (*p != ':')
            break;
        ++p;
    }
    int64_t micros = 0;
    if (*p == '.') {
        ++p;
        int digits = 0;
        int64_t frac = 0;
        if (!read_digits(&p, &frac, &digits) || digits > 6)
            return false;
        micros = frac;
        // "12.5" gives 5 with one digit; five more steps make it 500000 µs.
        for (int i = digits; i < 6; ++i)
            micros *= 10;
    }
    if (*p != '\0')
        return false;
    // The last field is seconds; those before it minutes and hours.
    int64_t hours = 0, minutes = 0, seconds = fields[n - 1];
    // Only a field with another before it must stay below 60: "90:00" is 90 minutes, and "5400" is
    // the same time in plain seconds.
    if (n >= 2) {
        minutes = fields[n - 2];
        if (seconds >= 60)
            return false;
    }
    if (n == 3) {
        hours = fields[0];
        if (minutes >= 60)
            return false;
    }
    // Bounding the fields first keeps the multiplication below from overflowing.
    if (hours > kMaxHours || minutes > kMaxHours * 60 || seconds > kMaxHours * 3600)
        return false;
    *us = ((hours * 60 + minutes) * 60 + seconds) * 1000000 + micros;
    return true;
}

std::string export_format_time(int64_t us)
{
    if (us < 0)
        us = 0;
    // 62345678 µs becomes 62345 ms, printed as 00:01:02.345.
    const int64_t ms = us / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}
