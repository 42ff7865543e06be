/*
 * Walks the packed camm records of one sample and turns the position records into fixes and, on
 * request, the acceleration records into CammAccel entries. Each record's type gives its full
 * length, which is checked against the sample before its fields are read and then used to step to
 * the next record. A record that stops the walk leaves what was already appended in place.
 */
#include "camm.h"

#include <cmath>

namespace
{

// Lengths include the 4-byte header: type 5 is 4 + 3 * 8 = 28. The result 0 marks an unknown type,
// which must stop the walk, since adding 0 to pos would loop forever.
size_t record_size(uint16_t type)
{
    static const size_t sizes[8] = {16, 12, 16, 16, 16, 28, 60, 16};
    return type < 8 ? sizes[type] : 0;
}

} // namespace

bool camm_parse_sample(ByteView v, std::vector<GpsSample>* out, const char** error,
                       std::vector<CammAccel>* accel)
{
    size_t pos = 0;
    while (pos + 4 < v.size) {
        const uint16_t type = uint16_t(v.data[pos + 2] | v.data[pos + 3] << 8);
        const size_t size = record_size(type);
        if (size == 0) {
            *error = "unknown camm record type";
            return false;
        }
        if (!bv_has(v, pos, size)) {
            *error = "camm record cut off";
            return false;
        }
        // At the cap a record is still stepped over, so later fixes in the sample are not lost.
        if (type == 3 && accel && accel->size() < kMaxAccelSamples) {
            CammAccel a;
            for (size_t i = 0; i < 3; ++i) {
                float f = NAN;
                bv_f32le(v, pos + 4 + 4 * i, &f);
                a.axis[i] = f;
            }
            accel->push_back(a);
        }
        if ((type == 5 || type == 6) && out->size() < kMaxFixes) {
            GpsSample fix;
            bool keep = true;
            if (type == 5) {
                double alt = NAN;
                bv_f64le(v, pos + 4, &fix.latitude);
                bv_f64le(v, pos + 12, &fix.longitude);
                bv_f64le(v, pos + 20, &alt);
                gps_fix_set_altitude(&fix, alt);
            } else {
                double t = NAN;
                uint32_t mode = 0;
                float alt = NAN, ve = NAN, vn = NAN;
                bv_f64le(v, pos + 4, &t);
                bv_u32le(v, pos + 0x0C, &mode);
                bv_f64le(v, pos + 0x10, &fix.latitude);
                bv_f64le(v, pos + 0x18, &fix.longitude);
                bv_f32le(v, pos + 0x20, &alt);
                bv_f32le(v, pos + 0x2C, &ve);
                bv_f32le(v, pos + 0x30, &vn);
                keep = mode != 0;
                gps_fix_set_altitude(&fix, alt);
                // East goes first in atan2, so the angle runs clockwise from north: ve 1, vn 0
                // gives 90, and ve -1, vn 0 gives -90.
                if (std::isfinite(ve) && std::isfinite(vn))
                    gps_fix_set_motion(&fix, true, std::hypot(ve, vn), ve != 0 || vn != 0,
                                       std::atan2(ve, vn) * 180.0 / M_PI);
                // The upper bound also keeps t * 1e6 well inside int64_t.
                if (std::isfinite(t) && t > 0 && t < 253402300800.0) {
                    fix.has_utc = true;
                    fix.utc_us = int64_t(std::llround(t * 1e6));
                }
                if (mode == 2 || mode == 3)
                    fix.fix_quality = int(mode);
            }
            if (keep && gps_coordinates_valid(fix.latitude, fix.longitude))
                out->push_back(fix);
        }
        pos += size;
    }
    return true;
}
