#include "clip_name.h"

#include "gps/video_start.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

bool is_separator(char c)
{
    return c == '_' || c == '-' || c == '.';
}

// The channel mark at the end of the stem; *mode gets its mode letter (0 for none).
ClipChannel channel_of(const std::string& stem, char* mode_letter)
{
    *mode_letter = 0;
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
    ClipChannel channel = kChannelNone;
    if (mark == 'F' || mark == 'A')
        channel = kChannelFront;
    else if (mark == 'R' || mark == 'B')
        channel = kChannelRear;
    else if (mark == 'I')
        channel = kChannelCabin;
    if (channel != kChannelNone && letters == 2)
        *mode_letter =
            static_cast<char>(std::toupper(static_cast<unsigned char>(stem[stem.size() - 2])));
    return channel;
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
    // The same reading of a stamp as the GPS clock's (gps/video_start.h).
    out->has_time = gps_time_from_file_name(stem, &out->wall_us);
    out->channel = channel_of(stem, &out->mode);
    return out->has_time;
}
