// Fixed-width decimal fields in the text of GPS records ("hhmmss", "2024",
// "[1234]"). Pure inline function; it only reads the `n` bytes it is given.
#pragma once
#include <cstddef>

// The value of exactly `n` ASCII digits at `p` (no sign, no spaces), or false
// when one is not a digit or `n` is above 9 (more could overflow an int); *out
// is left alone on false. `p` must hold `n` bytes.
inline bool gps_parse_digits(const char* p, size_t n, int* out)
{
    if (n > 9)
        return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *out = v;
    return true;
}
