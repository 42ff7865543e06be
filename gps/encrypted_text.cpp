/*
 * Unmasks one fixed-layout text record and turns it into a fix plus accelerometer readings. The
 * matcher runs first, and its size check covers the fixed offsets the decoder reads afterwards.
 * Decoding then goes date, readings, position, altitude and speed. The date only proves that the
 * text decodes, and a record that fails at the position has already appended its readings.
 */
#include "encrypted_text.h"

#include "text_digits.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kMinRecord = 282;

// XOR 0xAA of `n` bytes at `off` (the caller checked the range).
void decrypt(ByteView v, size_t off, size_t n, char* out)
{
    // The caller's buffer needs n + 1 bytes, the last for the terminating NUL.
    for (size_t i = 0; i < n; ++i)
        out[i] = char(v.data[off + i] ^ 0xaa);
    out[n] = 0;
}

// "+123" / "-5": a sign and at least one digit, nothing else.
bool signed_digits(const char* s, size_t n, int* out)
{
    if (n < 2 || (s[0] != '+' && s[0] != '-'))
        return false;
    // Parsed into a local, so *out stays untouched when the digits are refused.
    int v = 0;
    if (!gps_parse_digits(s + 1, n - 1, &v))
        return false;
    *out = s[0] == '-' ? -v : v;
    return true;
}

// Readings of three "+123" values from `off`, at most `n` bytes of them.
void read_accel(ByteView v, size_t off, size_t n, size_t max_readings, std::vector<AccelAxes>* out)
{
    if (off >= v.size)
        return;
    n = std::min(n, v.size - off);
    char text[256];
    n = std::min(n, sizeof text - 1);
    decrypt(v, off, n, text);
    // Each reading takes 12 bytes: "+012-003+100" gives 0.12, -0.03 and 1.00. The first group that
    // is not a sign and three digits ends the list, and earlier readings stay.
    for (size_t p = 0; p + 12 <= n && max_readings > 0; p += 12, --max_readings) {
        AccelAxes a;
        int x[3];
        for (size_t i = 0; i < 3; ++i)
            if (!signed_digits(text + p + 4 * i, 4, &x[i]))
                return;
        a.present = true;
        for (size_t i = 0; i < 3; ++i)
            a.g[i] = x[i] / 100.0;
        out->push_back(a);
    }
}

} // namespace

bool encrypted_text_matches(ByteView v)
{
    if (v.size < kMinRecord || v.data[0] != 0 || v.data[1] != 0)
        return false;
    return (v.data[4] == 0xaa && v.data[5] == 0xaa) ||
           (v.data[2] == 0xf2 && v.data[3] == 0xe1 && v.data[4] == 0xf0 && v.data[5] == 0xee);
}

bool encrypted_text_decode(ByteView v, GpsSample* fix, const char** error,
                           std::vector<AccelAxes>* accel)
{
    if (!encrypted_text_matches(v)) {
        *error = "not an enciphered GPS record";
        return false;
    }
    char date[15], lat[10], lon[11], alt[6], speed[4];
    decrypt(v, 8, 14, date);
    // Fourteen digits do not fit an int, so they are checked as 9 and 5; the values are dropped.
    int digits = 0;
    if (!gps_parse_digits(date, 9, &digits) || !gps_parse_digits(date + 9, 5, &digits)) {
        *error = "enciphered GPS record does not decode (another key?)";
        return false;
    }
    if (accel) {
        if (v.data[4] == 0xaa && v.data[5] == 0xaa)
            read_accel(v, 0xad, 12, 1, accel);
        else
            read_accel(v, 0x41, 195, 16, accel);
    }
    decrypt(v, 38, 9, lat);
    decrypt(v, 47, 10, lon);
    int lat_deg, lat_min, lon_deg, lon_min;
    if ((lat[0] != 'N' && lat[0] != 'S') || !gps_parse_digits(lat + 1, 2, &lat_deg) ||
        !gps_parse_digits(lat + 3, 6, &lat_min) || (lon[0] != 'E' && lon[0] != 'W') ||
        !gps_parse_digits(lon + 1, 3, &lon_deg) || !gps_parse_digits(lon + 4, 6, &lon_min)) {
        *error = "enciphered GPS record without a position";
        return false;
    }
    // Minutes carry four decimals, so 600000 units make a degree: "N30302500" is 30 + 302500 /
    // 600000 = 30.504167.
    const double la = lat_deg + lat_min / 600000.0, lo = lon_deg + lon_min / 600000.0;
    fix->latitude = lat[0] == 'S' ? -la : la;
    fix->longitude = lon[0] == 'W' ? -lo : lo;
    if (!gps_coordinates_valid(fix->latitude, fix->longitude)) {
        *error = "enciphered GPS record with bad coordinates";
        return false;
    }
    // Altitude and speed are optional: text that does not parse leaves them unset and the fix
    // still counts.
    decrypt(v, 0x39, 5, alt);
    int a = 0;
    if (signed_digits(alt, 5, &a))
        gps_fix_set_altitude(fix, a);
    decrypt(v, 0x3e, 3, speed);
    int kph = 0;
    if (gps_parse_digits(speed, 3, &kph))
        gps_fix_set_motion(fix, true, kph * kKphToMps, false, 0);
    return true;
}
