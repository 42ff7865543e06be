/*
 * Formats a time in milliseconds or microseconds as zero-padded hours, minutes and seconds,
 * dropping the fraction.
 */
#include "time_text.h"

#include <cinttypes>
#include <cstdio>

namespace
{
std::string FormatSeconds(int64_t s, const char* tail)
{
    // 3,725 s splits into 1, 2 and 5, giving "01:02:05"; hours may exceed two digits.
    int64_t h = s / 3600;
    int64_t m = (s - h * 3600) / 60;
    int64_t sec = s % 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 "%s", h, m, sec,
                  tail);
    return text;
}
} // namespace

std::string FormatElapsed(int64_t ms)
{
    return FormatSeconds(ms / 1000, "/");
}

std::string FormatTotal(int64_t duration_us)
{
    return FormatSeconds(duration_us / 1000000, "");
}
