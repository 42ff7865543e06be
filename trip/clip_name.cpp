#include "clip_name.h"

#include "gps/gps_fix.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

bool is_separator(char c)
{
    return c == '_' || c == '-' || c == '.';
}

// Days in `month` of `year` (month 1-12).
unsigned days_in_month(int year, unsigned month)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int number(const std::string& digits, size_t at, size_t len)
{
    int v = 0;
    for (size_t i = 0; i < len; ++i)
        v = v * 10 + (digits[at + i] - '0');
    return v;
}

// Reads YYYYMMDDhhmmss (long_year) or YYMMDDhhmmss from the start of `digits`.
bool read_stamp(const std::string& digits, bool long_year, int64_t* wall_us)
{
    const size_t year_len = long_year ? 4 : 2;
    if (digits.size() < year_len + 10)
        return false;
    int year = number(digits, 0, year_len);
    if (!long_year)
        year += 2000;
    const size_t at = year_len;
    const int month = number(digits, at, 2), day = number(digits, at + 2, 2);
    const int hour = number(digits, at + 4, 2), minute = number(digits, at + 6, 2);
    const int second = number(digits, at + 8, 2);
    if (year < 2000 || year > 2099 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(days_in_month(year, static_cast<unsigned>(month))) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    const int64_t days =
        gps_days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    *wall_us = ((days * 24 + hour) * 60 + minute) * 60000000LL + second * 1000000LL;
    return true;
}

// The digits of name[from, end) up to the end of its run of digits and
// separators.
std::string digits_from(const std::string& name, size_t from)
{
    std::string digits;
    for (size_t i = from; i < name.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(name[i])))
            digits += name[i];
        else if (!is_separator(name[i]))
            break;
    }
    return digits;
}

bool find_stamp(const std::string& stem, int64_t* wall_us)
{
    // Each place where a group of digits begins may start the stamp; the
    // first that reads as a date and time wins, 4-digit years first there.
    for (size_t i = 0; i < stem.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(stem[i])))
            continue;
        if (i > 0 && std::isdigit(static_cast<unsigned char>(stem[i - 1])))
            continue;
        const std::string digits = digits_from(stem, i);
        if (read_stamp(digits, true, wall_us) || read_stamp(digits, false, wall_us))
            return true;
    }
    return false;
}

ClipChannel channel_of(const std::string& stem)
{
    size_t letters = 0;
    while (letters < stem.size() &&
           std::isalpha(static_cast<unsigned char>(stem[stem.size() - 1 - letters])))
        ++letters;
    if (letters == 0 || letters > 2 || letters == stem.size())
        return kChannelNone;
    // The mark must stand apart from a word: after a digit or a separator.
    const char before = stem[stem.size() - 1 - letters];
    if (!std::isdigit(static_cast<unsigned char>(before)) && !is_separator(before))
        return kChannelNone;
    const char mark = static_cast<char>(std::toupper(static_cast<unsigned char>(stem.back())));
    if (letters == 2) {
        const char mode =
            static_cast<char>(std::toupper(static_cast<unsigned char>(stem[stem.size() - 2])));
        if (!std::strchr("NEPM", mode))
            return kChannelNone;
    }
    if (mark == 'F' || mark == 'A')
        return kChannelFront;
    if (mark == 'R' || mark == 'B')
        return kChannelRear;
    return kChannelNone;
}

} // namespace

bool clip_name_parse(const char* file_name, ClipName* out)
{
    *out = ClipName{};
    if (!file_name)
        return false;
    const char* slash = std::strrchr(file_name, '/');
    std::string stem = slash ? slash + 1 : file_name;
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0)
        stem.resize(dot);
    out->has_time = find_stamp(stem, &out->wall_us);
    out->channel = channel_of(stem);
    return out->has_time;
}
