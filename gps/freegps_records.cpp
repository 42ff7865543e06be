/*
 * Turns the raw bytes of one GPS block into NovatekRecord values. Blocks named by an index go
 * through freegps_decode_indexed, where the first matching signature in kIndexed picks the decoder
 * that fills the single record. Blocks found by a scan go through scan_block, which picks a layout
 * by where its marker letters stand and appends records through push. Both ways share the small
 * readers and the set_ helpers, and the valid flag, not the return value, tells whether a position
 * came out. The ATC layout alone keeps state between calls, in FreeGpsScanState, so its blocks
 * have to come in file order.
 */
#include "freegps_records.h"

#include "nmea.h"
#include "text_digits.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace
{

constexpr size_t kMinIndexed = 92; // shortest block with a record
constexpr size_t kMinScanned = 82;

uint32_t u32le(ByteView v, size_t off)
{
    uint32_t x = 0;
    bv_u32le(v, off, &x);
    return x;
}

int32_t i32le(ByteView v, size_t off)
{
    return int32_t(u32le(v, off));
}

float f32le(ByteView v, size_t off)
{
    // NaN rather than 0 as the start value: a field that the read leaves unfilled cannot then pass
    // for a real coordinate. f64le does the same, which decode_1j needs for short blocks.
    float f = NAN;
    bv_f32le(v, off, &f);
    return f;
}

double f64le(ByteView v, size_t off)
{
    double d = NAN;
    bv_f64le(v, off, &d);
    return d;
}

// A byte past the end reads as 0, which equals none of the marker letters, so signature tests can
// look at fixed offsets without a size check. A test for a NUL does pass past the end; zeros() is
// the one to use where the bytes must exist.
uint8_t at(ByteView v, size_t off)
{
    return off < v.size ? v.data[off] : 0;
}

bool zeros(ByteView v, size_t off, size_t n)
{
    if (!bv_has(v, off, n))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (v.data[off + i] != 0)
            return false;
    return true;
}

bool is_ns(uint8_t c)
{
    return c == 'N' || c == 'S';
}
bool is_ew(uint8_t c)
{
    return c == 'E' || c == 'W';
}

// Unsigned ddmm values with hemisphere letters; false when they make no
// position (a negative value is no ddmm these layouts write).
bool set_ddmm(NovatekRecord* out, double lat_ddmm, double lon_ddmm, uint8_t ns, uint8_t ew)
{
    const double lat = gps_ddmm_to_degrees(lat_ddmm);
    const double lon = gps_ddmm_to_degrees(lon_ddmm);
    // The letters alone give the sign, so 33.5 degrees with 'S' becomes -33.5. The assignments sit
    // behind the checks: when one fails, *out keeps its earlier coordinates and valid flag.
    // Callers drop the result and read the flag, so they must pass a fresh record.
    return std::isfinite(lat) && std::isfinite(lon) && lat >= 0 && lon >= 0 &&
           (out->latitude = ns == 'S' ? -lat : lat, out->longitude = ew == 'W' ? -lon : lon,
            out->valid = gps_coordinates_valid(out->latitude, out->longitude));
}

bool set_degrees(NovatekRecord* out, double lat, double lon)
{
    out->latitude = lat;
    out->longitude = lon;
    out->valid = gps_coordinates_valid(lat, lon);
    return out->valid;
}

void set_utc(NovatekRecord* out, int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s,
             int64_t us = 0)
{
    out->has_utc = gps_utc_from_civil(y, mo, d, h, mi, s, us, &out->utc_us);
}

void set_motion(NovatekRecord* out, double speed_mps, bool has_course, double course)
{
    gps_fix_set_motion(&out->extra, true, speed_mps, has_course, course);
}

void set_accel(NovatekRecord* out, double x, double y, double z)
{
    out->has_accel = true;
    out->accel_g[0] = x;
    out->accel_g[1] = y;
    out->accel_g[2] = z;
}

// Three i32 LE at `off`, divided by `per_g`.
void set_accel_i32(NovatekRecord* out, ByteView v, size_t off, double per_g)
{
    if (bv_has(v, off, 12))
        set_accel(out, i32le(v, off) / per_g, i32le(v, off + 4) / per_g, i32le(v, off + 8) / per_g);
}

// Digits of a fixed-width ASCII field of the decrypted text.
bool digits(const uint8_t* p, size_t n, int* out)
{
    return gps_parse_digits(reinterpret_cast<const char*>(p), n, out);
}

// ----------------------------------------------------------------- indexed

bool is_encrypted_ascii(ByteView v)
{
    static const uint8_t marker[8] = {0xaa, 0xaa, 0xf2, 0xe1, 0xf0, 0xee, 0x54, 0x54};
    return bv_has(v, 18, 8) && std::memcmp(v.data + 18, marker, 8) == 0;
}

bool decode_encrypted_ascii(ByteView v, NovatekRecord* out, const char** error)
{
    uint8_t t[0x101] = {0};
    // This cannot underflow: freegps_decode_indexed turns away blocks below kMinIndexed, so at
    // least 74 bytes follow offset 18. The buffer caps the text at 257 bytes.
    const size_t n = std::min<size_t>(v.size - 18, sizeof t);
    for (size_t i = 0; i < n; ++i)
        t[i] = v.data[18 + i] ^ 0xaa;
    int y, mo, d, h, mi, s, lat, lon;
    // 57 is the end of the longitude: a letter at 38, eight digits from 39, a letter at 47, nine
    // digits from 48. The chain stops at the first bad field, so the values are used only when
    // every field has parsed.
    if (n < 57 || !digits(t + 8, 4, &y) || !digits(t + 12, 2, &mo) || !digits(t + 14, 2, &d) ||
        !digits(t + 16, 2, &h) || !digits(t + 18, 2, &mi) || !digits(t + 20, 2, &s) ||
        !is_ns(t[38]) || !digits(t + 39, 8, &lat) || !is_ew(t[47]) || !digits(t + 48, 9, &lon)) {
        *error = "encrypted GPS record does not decode (another key?)";
        return true;
    }
    // The digits 48070380 become 4807.038, that is 48 degrees 7.038 minutes, or 48.1173 degrees.
    set_ddmm(out, lat / 1e4, lon / 1e4, t[38], t[47]);
    set_utc(out, y, mo, d, h, mi, s);
    int kph = 0;
    // Two spellings of the speed share bytes 57..64. In the signed one both digits calls write
    // kph: the first makes sure that bytes 58..61 are digits, the second replaces the value with
    // the three digits at 62, so "+0000085" gives 85 km/h.
    if (n >= 65 && digits(t + 57, 8, &kph)) {
        set_motion(out, kph * kKphToMps, false, 0);
    } else if (n >= 65 && (t[57] == '+' || t[57] == '-') && digits(t + 58, 4, &kph) &&
               digits(t + 62, 3, &kph)) {
        set_motion(out, kph * kKphToMps, false, 0);
    }
    // Accelerometer: sign and three digits (hundredths of g) per axis, at 65
    // of the text, or at 173 in the Azdome-style text.
    for (size_t at : {size_t(65), size_t(173)}) {
        int axis[3];
        // All twelve bytes must lie within the decoded text. "+012-034+100" gives 0.12, -0.34 and
        // 1.00 g, and the first place where all three axes parse wins.
        bool ok = at + 12 <= n;
        for (size_t i = 0; ok && i < 3; ++i) {
            const uint8_t sign = t[at + 4 * i];
            ok = (sign == '+' || sign == '-') && digits(t + at + 4 * i + 1, 3, &axis[i]);
            if (ok && sign == '-')
                axis[i] = -axis[i];
        }
        if (ok) {
            set_accel(out, axis[0] / 100.0, axis[1] / 100.0, axis[2] / 100.0);
            break;
        }
    }
    if (!out->valid)
        *error = "bad coordinates in encrypted GPS record";
    return true;
}

bool decode_nmea_text(ByteView v, size_t from, NovatekRecord* out, const char** error)
{
    std::vector<NmeaFix> fixes;
    GpsTrack scratch;
    if (v.size > from)
        nmea_parse_text(reinterpret_cast<const char*>(v.data) + from, v.size - from, 1, &fixes,
                        &scratch);
    if (fixes.empty()) {
        *error = "no valid NMEA fix in GPS record";
        return true; // a known record without a fix
    }
    // The first fix stands for the whole record. Its time of 0 does not last, as
    // freegps_record_fix sets the real one; extra keeps the full sample so that its other fields
    // reach that function.
    const GpsSample f = nmea_gps_fix(fixes[0], 0);
    out->valid = true;
    out->latitude = f.latitude;
    out->longitude = f.longitude;
    out->has_utc = f.has_utc;
    out->utc_us = f.utc_us;
    out->extra = f;
    return true;
}

bool decode_1b(ByteView v, NovatekRecord* out, const char** error)
{
    // The result can be dropped, as decode_nmea_text always returns true; out->valid tells whether
    // a fix was found. Parsing from 0x42 covers text that starts at 0x44 as well as text behind
    // the accelerometer values.
    decode_nmea_text(v, 0x42, out, error);
    // Accelerometer: three i32 in 1/256 g at 0x44, where the text leaves
    // room for them (it starts after them).
    const bool text_there =
        at(v, 0x44) == '$' && std::isupper(at(v, 0x45)) && std::isupper(at(v, 0x46));
    if (out->valid && !text_there)
        set_accel_i32(out, v, 0x44, 256.0);
    return true;
}

bool is_a119(ByteView v)
{
    return zeros(v, 0x25, 3) && at(v, 0x28) == 'A' && is_ns(at(v, 0x29)) && is_ew(at(v, 0x2A));
}

bool decode_a119(ByteView v, NovatekRecord* out, const char** error)
{
    set_ddmm(out, f32le(v, 0x2C), f32le(v, 0x30), at(v, 0x29), at(v, 0x2A));
    set_motion(out, f32le(v, 0x34) * kKnotsToMps, true, f32le(v, 0x38));
    // Of the day only the low byte counts: 0x25.. are the NULs above.
    const uint32_t y = u32le(v, 0x1C);
    // A stored 24 gives 2024, while a stored 2024 sets no UTC and leaves the position without a
    // time.
    if (y < 2000)
        set_utc(out, y + 2000, u32le(v, 0x20), u32le(v, 0x24) & 0xff, u32le(v, 0x10),
                u32le(v, 0x14), u32le(v, 0x18));
    // Accelerometer: three i32 in 1/256 g at 0x3C, unless all zero or the
    // counter 1..6 (u16) that stands there without a sensor.
    static const uint8_t kCounter[12] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    // The size test comes first because memcmp reads the twelve bytes directly. Read as an i32,
    // the counter's first four bytes 1, 0, 2, 0 would be 131073, or about 512 g.
    if (bv_has(v, 0x3C, 12) && !zeros(v, 0x3C, 12) &&
        std::memcmp(v.data + 0x3C, kCounter, sizeof kCounter) != 0)
        set_accel_i32(out, v, 0x3C, 256.0);
    if (!out->valid)
        *error = "bad coordinates in GPS record";
    return true;
}

bool is_gpmd_chunk(ByteView v)
{
    return zeros(v, 21, 3) && at(v, 24) == 'A' && is_ns(at(v, 25)) && is_ew(at(v, 26));
}

bool decode_gpmd_chunk(ByteView v, NovatekRecord* out, const char** error)
{
    // set_ddmm turns negative values away, so the magnitudes go in and the letters at 25 and 26
    // supply the sign.
    set_ddmm(out, std::fabs(f32le(v, 0x1C)), std::fabs(f32le(v, 0x20)), at(v, 25), at(v, 26));
    set_motion(out, f32le(v, 0x24) * kKnotsToMps, true, f32le(v, 0x28));
    const uint32_t y = u32le(v, 0x0C);
    set_utc(out, y < 2000 ? y + 2000 : y, u32le(v, 0x10), u32le(v, 0x14), u32le(v, 0), u32le(v, 4),
            u32le(v, 8));
    // Accelerometer: three f32 in g at 0x2C.
    if (bv_has(v, 0x2C, 12))
        set_accel(out, f32le(v, 0x2C), f32le(v, 0x30), f32le(v, 0x34));
    if (!out->valid)
        *error = "bad coordinates in GPS record";
    return true;
}

bool is_akaso(ByteView v)
{
    return at(v, 0x3C) == 'A' && zeros(v, 0x3D, 3) && is_ns(at(v, 0x44)) && zeros(v, 0x45, 3) &&
           is_ew(at(v, 0x4C)) && zeros(v, 0x4D, 3);
}

bool decode_akaso(ByteView v, NovatekRecord* out, const char** error)
{
    set_ddmm(out, f32le(v, 0x40), f32le(v, 0x48), at(v, 0x44), at(v, 0x4C));
    // The stored course is 180 less than the one passed on, so -90 stands for 90. The sum is not
    // wrapped here: a stored 180 goes on as 360.
    set_motion(out, f32le(v, 0x50) * kKphToMps, true, double(f32le(v, 0x54)) + 180.0);
    set_utc(out, u32le(v, 0x58), u32le(v, 0x5C), u32le(v, 0x60), u32le(v, 0x30), u32le(v, 0x34),
            u32le(v, 0x38));
    if (!out->valid)
        *error = "bad coordinates in GPS record";
    return true;
}

bool is_plus16(ByteView v)
{
    // 140 is 60 + 80, so decode_plus16 can read its 80 bytes without a check of its own.
    return v.size >= 140 && bv_equals(v, 60, "4W`b]S<", 7);
}

bool decode_plus16(ByteView v, NovatekRecord* out, const char** error)
{
    uint8_t text[81] = {0};
    for (size_t i = 0; i < 80; ++i) {
        const uint8_t c = v.data[60 + i];
        text[i] = c >= 16 ? uint8_t(c - 16) : 0;
    }
    return decode_nmea_text(ByteView{text, 80}, 0, out, error);
}

bool is_f7n(ByteView v)
{
    const uint8_t mo = at(v, 0x40), d = at(v, 0x44);
    // Month and day are u32 fields, tested as a low byte plus three NULs. The NULs from 0x4B also
    // cover 0x4C..0x4F, where a 1J record has its latitude float; as both layouts keep their
    // letters at 0x48, this is what tells them apart.
    return mo >= 1 && mo <= 12 && zeros(v, 0x41, 3) && d >= 1 && d <= 31 && zeros(v, 0x45, 3) &&
           at(v, 0x48) == 'A' && is_ns(at(v, 0x49)) && is_ew(at(v, 0x4A)) && zeros(v, 0x4B, 5);
}

bool decode_f7n(ByteView v, NovatekRecord* out, const char** error)
{
    // The coordinates are taken as stored; where the camera scrambles them
    // they fall outside +-90/+-180 and the fix is dropped.
    set_degrees(out, f64le(v, 0x50), f64le(v, 0x58));
    set_motion(out, f32le(v, 0x60) * kKphToMps, true, double(f32le(v, 0x64)) + 180.0);
    set_utc(out, u32le(v, 0x3C), u32le(v, 0x40), u32le(v, 0x44), u32le(v, 0x30), u32le(v, 0x34),
            u32le(v, 0x38));
    if (!out->valid)
        *error = "GPS record with scrambled coordinates";
    return true;
}

bool is_unknown_cipher(ByteView v)
{
    // This has to be tested before 1j, whose signature would accept the block and whose decoder
    // would read the encrypted bytes as fields.
    return u32le(v, 0x0C) == 0xAC && bv_has(v, 0x3C, 72);
}

bool decode_unknown_cipher(ByteView, NovatekRecord*, const char** error)
{
    *error = "GPS record in an encryption we cannot read";
    return true;
}

bool is_s1(ByteView v)
{
    return at(v, 0x40) == 'A' && is_ns(at(v, 0x41)) && is_ew(at(v, 0x42)) && at(v, 0x43) == 0 &&
           bv_has(v, 0x44, 0x2C);
}

bool decode_s1(ByteView v, NovatekRecord* out, const char** error)
{
    const uint32_t mo = u32le(v, 0x48), d = u32le(v, 0x4C);
    // A false here ends the matter: freegps_decode_indexed returns the result of the first
    // matching variant, so 1j is not tried on the block afterwards.
    if (mo < 1 || mo > 12 || d < 1 || d > 31) {
        *error = "bad date in GPS record";
        return false;
    }
    set_ddmm(out, f32le(v, 0x60), f32le(v, 0x5C), at(v, 0x41), at(v, 0x42));
    set_motion(out, f32le(v, 0x64) * kKnotsToMps, true, f32le(v, 0x68));
    gps_fix_set_altitude(&out->extra, f32le(v, 0x6C));
    const uint32_t y = u32le(v, 0x44);
    set_utc(out, y < 2000 ? y + 2000 : y, mo, d, u32le(v, 0x50), u32le(v, 0x54), u32le(v, 0x58));
    // Accelerometer: three i32 in 1/1000 g at 0x70.
    set_accel_i32(out, v, 0x70, 1000.0);
    if (!out->valid)
        *error = "bad coordinates in GPS record";
    return true;
}

bool is_1j(ByteView v)
{
    // 0x48 + 20 is 92, the same as kMinIndexed, so this accepts every block that passes the size
    // check in freegps_decode_indexed. It therefore has to stay last in kIndexed, and the real
    // test is the status byte in decode_1j.
    return bv_has(v, 0x48, 20);
}

bool decode_1j(ByteView v, NovatekRecord* out, const char** error)
{
    const uint8_t status = at(v, 0x48);
    if (status != 'A' && status != 'V') {
        *error = "unknown GPS record variant";
        return false;
    }
    if (status == 'V' || !is_ns(at(v, 0x49)) || !is_ew(at(v, 0x4A)))
        return true; // void fix: known record, no position
    const float lat = f32le(v, 0x4C), lon = f32le(v, 0x50);
    // Newer firmware adds the same ddmm values as doubles; they are used when
    // they agree with the floats (else the space holds something else).
    const double lat64 = f64le(v, 0x70), lon64 = f64le(v, 0x80);
    // Near 18000 floats are 1/512 apart, so rounding a ddmm value to f32 moves it by less than
    // 0.001 and the matching double still passes. A 92-byte block ends before the doubles; the
    // finite test then sends it to the floats.
    if (std::isfinite(lat64) && std::isfinite(lon64) && std::fabs(lat64 - double(lat)) < 0.001 &&
        std::fabs(lon64 - double(lon)) < 0.001) {
        set_ddmm(out, lat64, lon64, at(v, 0x49), at(v, 0x4A));
        gps_fix_set_altitude(&out->extra, f64le(v, 0xA0));
    } else {
        set_ddmm(out, lat, lon, at(v, 0x49), at(v, 0x4A));
    }
    set_motion(out, f32le(v, 0x54) * kKnotsToMps, true, f32le(v, 0x58));
    const uint32_t y = u32le(v, 0x3C);
    if (y < 100)
        set_utc(out, y + 2000, u32le(v, 0x40), u32le(v, 0x44), u32le(v, 0x30), u32le(v, 0x34),
                u32le(v, 0x38));
    if (!out->valid)
        *error = "bad coordinates in GPS record";
    return true;
}

// One row of the indexed table. decode may rely on what its own matches has checked, such as the
// block size, so the two functions must be changed together and decode must not be called without
// the test.
struct Variant {
    const char* name;
    bool (*matches)(ByteView v);
    bool (*decode)(ByteView v, NovatekRecord* out, const char** error);
};

// In the order the signatures must be tested: later ones match more.
const Variant kIndexed[] = {
    {"encrypted-ascii", is_encrypted_ascii, decode_encrypted_ascii},
    {"nmea", novatek_is_1b, decode_1b},
    {"a119", is_a119, decode_a119},
    {"gpmd-chunk", is_gpmd_chunk, decode_gpmd_chunk},
    {"akaso", is_akaso, decode_akaso},
    {"plus16", is_plus16, decode_plus16},
    {"f7n", is_f7n, decode_f7n},
    {"unknown-cipher", is_unknown_cipher, decode_unknown_cipher},
    {"s1", is_s1, decode_s1},
    {"1j", is_1j, decode_1j},
};

// ----------------------------------------------------------------- scanned

void push(std::vector<NovatekRecord>* out, const NovatekRecord& r)
{
    // Records without a valid position are dropped silently here, so a scanned block can succeed
    // and still add nothing.
    if (r.valid && out->size() < kMaxFixes)
        out->push_back(r);
}

bool scan_atc(ByteView v, FreeGpsScanState* st, std::vector<NovatekRecord>* out)
{
    // now, then and kMax share one order: hour, minute, second, year, month, day. kOrder lists
    // those slots from year down to second, so that the comparison below starts with the most
    // significant field.
    static const int kMax[6] = {24, 59, 59, 2200, 12, 31};
    static const int kOrder[6] = {3, 4, 5, 0, 1, 2};
    bool found_new = false;
    size_t last_pos = 0;
    for (size_t pos = 0x30; pos + 52 < v.size; pos += 52) {
        uint8_t b[52];
        std::memcpy(b, v.data + pos, 52);
        // Both keys lie inside the ranges they unmask, so they are copied before the loops. XORed
        // with itself, byte 0x14 turns to 0, and using it from the buffer afterwards would leave
        // 0x18..0x1B masked.
        const uint8_t k1 = b[0x14], k2 = b[0x1C];
        for (size_t i = 0; i <= 0x14; ++i)
            b[i] ^= k1;
        for (size_t i = 0x18; i <= 0x1B; ++i)
            b[i] ^= k1;
        b[0x1C] ^= k2;
        for (size_t i = 0x20; i <= 0x32; ++i)
            b[i] ^= k2;
        const ByteView r{b, sizeof b};
        // The hour is stored one low and wraps in a byte: 13 means 14, and 0xFF means 0.
        int now[6] = {(b[0x0D] + 1) & 0xff,        b[0x0E], b[0x0F],
                      int(b[0x2C] | b[0x2D] << 8), b[0x2E], b[0x2F]};
        bool sane = true;
        for (int i = 0; i < 6; ++i)
            sane = sane && now[i] <= kMax[i];
        if (!sane)
            continue;
        bool newer = false, stop = false;
        // The first field that differs decides; equal times are neither newer nor a reason to
        // stop. After 10:00:06 has been taken, a record of 09:59:50 means that the ring has
        // wrapped, so the scan ends. Before anything new is found, older records are just passed
        // over.
        for (int i : kOrder) {
            if (now[i] < st->then[i]) {
                stop = found_new;
                break;
            }
            if (now[i] > st->then[i]) {
                newer = true;
                break;
            }
        }
        if (stop)
            break;
        if (newer) {
            // The state moves on even when push later drops the record for bad coordinates, so
            // that record is not tried again in the next block.
            std::memcpy(st->then, now, sizeof now);
            NovatekRecord rec;
            set_degrees(&rec, i32le(r, 0x10) / 1e7, i32le(r, 0x18) / 1e7);
            int16_t course = int16_t(b[0x24] | b[0x25] << 8);
            set_motion(&rec, i32le(r, 0x20) / 100.0, true, course / 100.0);
            gps_fix_set_altitude(&rec.extra, i32le(r, 0x28) / 1000.0);
            set_utc(&rec, now[3], now[4], now[5], now[0], now[1], now[2]);
            push(out, rec);
            last_pos = pos;
            found_new = true;
            // Switches off the jump below for the rest of this block, so records after a new one
            // are read in turn. With recent_pos 204, an older record at 48 moves pos to 204 and
            // the loop goes on at 256, the slot after the last block's newest. Positions start at
            // 0x30, so 0 can mean none.
            st->recent_pos = 0;
            continue;
        }
        // Older or the same: jump to where the newest record sat last time.
        if (st->recent_pos && pos < st->recent_pos)
            pos = st->recent_pos;
    }
    st->recent_pos = last_pos;
    return true;
}

void tail(NovatekRecord* rec, int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s)
{
    set_utc(rec, y < 2000 ? y + 2000 : y, mo, d, h, mi, s);
}

bool scan_block(ByteView v, FreeGpsScanState* st, std::vector<NovatekRecord>* out,
                const char** error)
{
    // Filled by the layouts that hold one record and pushed at the end of the function. The
    // layouts with several records push their own and return early.
    NovatekRecord rec;
    if (bv_equals(v, 0x45, "ATC", 3))
        return scan_atc(v, st, out);
    if (at(v, 0x3C) == 'A' && at(v, 0x3D) == 0 && is_ns(at(v, 0x48)) && at(v, 0x49) == 0 &&
        is_ew(at(v, 0x58)) && at(v, 0x59) == 0) {
        // type 2
        const uint32_t mo = u32le(v, 0x74);
        // The letters fit but the month does not: the block is passed over without an error and
        // without a record.
        if (mo < 1 || mo > 12)
            return true;
        set_ddmm(&rec, f64le(v, 0x40), f64le(v, 0x50), at(v, 0x48), at(v, 0x58));
        set_motion(&rec, f64le(v, 0x60) * kKnotsToMps, true, f64le(v, 0x68));
        tail(&rec, u32le(v, 0x70), mo, u32le(v, 0x78), u32le(v, 0x30), u32le(v, 0x34),
             u32le(v, 0x38));
        set_accel_i32(&rec, v, 0x7C, 1000.0);
    } else if (at(v, 0x48) == 'A' && is_ns(at(v, 0x49)) && is_ew(at(v, 0x4A))) {
        // type 3 and 3b
        const uint32_t mo = u32le(v, 0x40);
        if (mo < 1 || mo > 12)
            return true;
        if (bv_equals(v, 0x10, "IQS", 3)) {
            const double lat = std::fabs(i32le(v, 0x4C) / 1e7),
                         lon = std::fabs(i32le(v, 0x50) / 1e7);
            // These are plain degrees, not ddmm: a stored 338688000 with 'S' gives -33.8688.
            set_degrees(&rec, at(v, 0x49) == 'S' ? -lat : lat, at(v, 0x4A) == 'W' ? -lon : lon);
            set_motion(&rec, i32le(v, 0x54) / 100.0, false, 0);
            gps_fix_set_altitude(&rec.extra, f32le(v, 0x58) / 1000.0);
        } else {
            set_ddmm(&rec, f32le(v, 0x4C), f32le(v, 0x50), at(v, 0x49), at(v, 0x4A));
            set_motion(&rec, f32le(v, 0x54) * kKnotsToMps, true, f32le(v, 0x58));
        }
        tail(&rec, u32le(v, 0x3C), mo, u32le(v, 0x44), u32le(v, 0x30), u32le(v, 0x34),
             u32le(v, 0x38));
    } else if (v.size >= 112 && at(v, 0x3C) == 'A' && at(v, 0x3D) == 0 && is_ns(at(v, 0x44)) &&
               at(v, 0x45) == 0 && is_ew(at(v, 0x4C)) && at(v, 0x4D) == 0) {
        const uint32_t mo = u32le(v, 0x5C);
        if (mo < 1 || mo > 12)
            return true;
        set_ddmm(&rec, f32le(v, 0x40), f32le(v, 0x48), at(v, 0x44), at(v, 0x4C));
        // The letters stand at the same offsets as in decode_akaso, but here the course is used as
        // stored, without adding 180.
        set_motion(&rec, f32le(v, 0x50) * kKphToMps, true, f32le(v, 0x54));
        tail(&rec, u32le(v, 0x58), mo, u32le(v, 0x60), u32le(v, 0x30), u32le(v, 0x34),
             u32le(v, 0x38));
        set_accel_i32(&rec, v, 0x64, 1000.0);
    } else if (at(v, 16) == 'A' && is_ns(at(v, 17)) && is_ew(at(v, 18)) && at(v, 19) == 0) {
        // Records "A", N|S, E|W, NUL + 28 bytes anywhere in the block; no time.
        for (size_t p = 0; p + 32 <= v.size;) {
            // The search starts at 0 although the letters at 16 chose this layout, so earlier
            // records are found too. A hit skips its 32 bytes; otherwise p moves by one, as
            // records need not be aligned.
            if (at(v, p) == 'A' && is_ns(at(v, p + 1)) && is_ew(at(v, p + 2)) &&
                at(v, p + 3) == 0) {
                NovatekRecord r;
                set_ddmm(&r, std::fabs(f32le(v, p + 4)), std::fabs(f32le(v, p + 8)), at(v, p + 1),
                         at(v, p + 2));
                set_motion(&r, f32le(v, p + 12) * kKnotsToMps, true, f32le(v, p + 16));
                set_accel_i32(&r, v, p + 20, 1.0); // as stored: the unit is not known
                push(out, r);
                p += 32;
            } else {
                ++p;
            }
        }
        return true;
    } else if (at(v, 0x1C) == 'A' && is_ns(at(v, 0x28)) && is_ew(at(v, 0x38))) {
        const uint32_t mo = u32le(v, 0x54);
        if (mo < 1 || mo > 12)
            return true;
        set_ddmm(&rec, std::fabs(f64le(v, 0x20)), std::fabs(f64le(v, 0x30)), at(v, 0x28),
                 at(v, 0x38));
        set_motion(&rec, f64le(v, 0x40) * kKnotsToMps, true, f64le(v, 0x48));
        tail(&rec, u32le(v, 0x50), mo, u32le(v, 0x58), u32le(v, 0x10), u32le(v, 0x14),
             u32le(v, 0x18));
        set_accel_i32(&rec, v, 0x5C, 1000.0);
    } else {
        // 512G-style big-endian records from 0x32.
        size_t taken = 0;
        // Only 21 bytes of each 32-byte record are read, so the last one may be cut short after
        // its longitude.
        for (size_t p = 0x32; p + 21 <= v.size && out->size() < kMaxFixes; p += 0x20) {
            uint16_t speed = 0, course_u = 0, y = 0, secs10 = 0;
            uint32_t lat_u = 0, lon_u = 0;
            bv_u16be(v, p, &speed);
            bv_u16be(v, p + 2, &course_u);
            bv_u16be(v, p + 4, &y);
            const uint8_t mo = at(v, p + 6), d = at(v, p + 7), h = at(v, p + 8), mi = at(v, p + 9);
            bv_u16be(v, p + 10, &secs10);
            bv_u32be(v, p + 13, &lat_u);
            bv_u32be(v, p + 17, &lon_u);
            if (y < 2000 || y > 2200 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 59 || mi > 59 ||
                secs10 > 600)
                break;
            NovatekRecord r;
            // The casts restore the sign before the division: 0xF0000000 is -268435456, or about
            // -26.84 degrees.
            set_degrees(&r, int32_t(lat_u) / 1e7, int32_t(lon_u) / 1e7);
            set_motion(&r, speed / 100.0, true, int16_t(course_u) / 100.0);
            // 123 tenths become 12 seconds and 300000 microseconds.
            set_utc(&r, y, mo, d, h, mi, secs10 / 10, (secs10 % 10) * 100000);
            push(out, r);
            // Counts records with a plausible date, even those that push drops, so a block without
            // any valid position is still a known one.
            ++taken;
        }
        if (taken == 0)
            *error = "no known GPS record in block";
        return taken > 0;
    }
    push(out, rec);
    return true;
}

} // namespace

GpsSample freegps_record_fix(const NovatekRecord& r, int64_t time_us)
{
    GpsSample fix(r.extra);
    fix.latitude = r.latitude;
    fix.longitude = r.longitude;
    fix.has_utc = r.has_utc;
    fix.utc_us = r.utc_us;
    fix.time_us = time_us;
    return fix;
}

bool freegps_decode_indexed(ByteView v, NovatekRecord* out, const char** error)
{
    *out = NovatekRecord{};
    if (v.size < kMinIndexed) {
        *error = "block shorter than a GPS record";
        return false;
    }
    // The first match decides for good: its decoder's false is returned as it is, and later rows
    // are not tried.
    for (const Variant& var : kIndexed)
        if (var.matches(v))
            return var.decode(v, out, error);
    *error = "unknown GPS record variant";
    return false;
}

bool freegps_decode_scanned(ByteView v, FreeGpsScanState* state, std::vector<NovatekRecord>* out,
                            const char** error)
{
    if (v.size < kMinScanned) {
        *error = "block shorter than a GPS record";
        return false;
    }
    return scan_block(v, state, out, error);
}
