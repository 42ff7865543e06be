/*
 * Recognises which of three record layouts a sample has and decodes it into one fix plus optional
 * accelerometer axes. The first layout that matches settles the result: if its decoder fails, the
 * others are not tried.
 */
#include "gpmd_dashcam.h"

#include "encrypted_text.h"
#include "freegps_records.h"

#include <cstring>

namespace
{

bool is_kingslim(ByteView v)
{
    return v.size >= 27 && v.data[21] == 0 && v.data[22] == 0 && v.data[23] == 0 &&
           v.data[24] == 'A' && (v.data[25] == 'N' || v.data[25] == 'S') &&
           (v.data[26] == 'E' || v.data[26] == 'W');
}

bool is_fmas(ByteView v)
{
    // The size test comes first and covers the fixed offsets in decode_fmas, which reads without
    // checks up to byte 0x87.
    return v.size >= 160 && std::memcmp(v.data, "FMAS\0\0\0\0", 8) == 0 &&
           bv_equals(v, 0x50, "SAMM", 4) && v.data[0x78] == 'A';
}

uint16_t u16le(ByteView v, size_t off)
{
    return uint16_t(v.data[off] | v.data[off + 1] << 8);
}

float f32le_at(ByteView v, size_t off)
{
    float f = 0;
    bv_f32le(v, off, &f);
    return f;
}

bool decode_fmas(ByteView v, GpsSample* fix, const char** error, std::vector<AccelAxes>* accel)
{
    const uint8_t ew = v.data[0x79], ns = v.data[0x7A];
    // Degrees, whole minutes and 1/6000 minutes: 12, 30 and 3000 give 12 + 30.5 / 60 = 12.50833.
    const double lon = v.data[0x7B] + (v.data[0x7C] + u16le(v, 0x7E) / 6000.0) / 60.0;
    const double lat = v.data[0x80] + (v.data[0x81] + u16le(v, 0x82) / 6000.0) / 60.0;
    // Any letter other than 'S' or 'W' leaves the value positive.
    fix->latitude = ns == 'S' ? -lat : lat;
    fix->longitude = ew == 'W' ? -lon : lon;
    if (!gps_coordinates_valid(fix->latitude, fix->longitude)) {
        *error = "FMAS record with bad coordinates";
        return false;
    }
    gps_fix_set_motion(fix, true, u16le(v, 0x84) * 1609.344 / 3600.0, true, u16le(v, 0x86));
    if (accel) {
        AccelAxes a;
        a.present = true;
        for (size_t i = 0; i < 3; ++i)
            a.g[i] = f32le_at(v, 0x6C + 4 * i);
        accel->push_back(a);
    }
    return true;
}

} // namespace

bool gpmd_dashcam_decode(ByteView v, GpsSample* fix, const char** error,
                         std::vector<AccelAxes>* accel)
{
    *error = nullptr;
    if (is_kingslim(v)) {
        NovatekRecord rec;
        // Both tests are needed: a decode can succeed and still leave a record not marked valid.
        if (!freegps_decode_indexed(v, &rec, error) || !rec.valid)
            return false;
        *fix = GpsSample(rec.extra);
        // The assignment above replaced all of *fix, so position and UTC have to be copied after
        // it.
        fix->latitude = rec.latitude;
        fix->longitude = rec.longitude;
        fix->has_utc = rec.has_utc;
        fix->utc_us = rec.utc_us;
        if (accel && rec.has_accel) {
            AccelAxes a;
            a.present = true;
            for (size_t i = 0; i < 3; ++i)
                a.g[i] = rec.accel_g[i];
            accel->push_back(a);
        }
        return true;
    }
    if (encrypted_text_matches(v))
        return encrypted_text_decode(v, fix, error, accel);
    if (is_fmas(v))
        return decode_fmas(v, fix, error, accel);
    // *error is still null here, which tells the caller that the sample is no such record rather
    // than a damaged one.
    return false;
}
