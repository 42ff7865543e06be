// Decimal fields in the text of GPS records: fixed-width digits ("hhmmss",
// "2024", "[1234]") and signed decimal numbers ("-33.4372"). Pure inline
// functions; they only read the bytes they are given.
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

// A decimal number at `p` (before `end`): blanks, an optional sign, digits
// with at most one point, no exponent, at most 24 characters. False when
// there is no digit; otherwise *out is the value and *after (when not null)
// points past it.
inline bool gps_parse_decimal(const char* p, const char* end, double* out, const char** after)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+'))
        neg = *p++ == '-';
    double v = 0, scale = 1;
    bool point = false, digits = false;
    int count = 0;
    for (; p < end && count < 24; ++p, ++count) {
        if (*p == '.' && !point) {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            digits = true;
            if (point) {
                scale /= 10;
                v += (*p - '0') * scale;
            } else {
                v = v * 10 + (*p - '0');
            }
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    *out = neg ? -v : v;
    if (after)
        *after = p;
    return true;
}
