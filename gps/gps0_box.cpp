/*
 * Turns the payload of a 'gps0' box into fixes and accelerometer readings on a GpsTrack. The
 * reader finds the box, loads a bounded part of it and hands the bytes to the parser, which
 * chooses between two record layouts by the first nine bytes. A record's time comes from its index
 * alone, so a record that is skipped still uses up its second. The table row at the end also runs
 * the accelerometer box reader, whether or not there were fixes.
 */
#include "gps0_box.h"

#include "gps_sources.h"
#include "gsen_box.h"

#include "accel_series.h"

#include "box_payload.h"
#include "byte_view.h"
#include "encrypted_text.h"
#include "mp4_box.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr size_t kPlain = 32;
constexpr size_t kEnciphered = 311;
constexpr int64_t kMaxRead = 16 << 20;

bool enciphered_start(ByteView v, size_t off)
{
    static const uint8_t sig[9] = {0, 0, 0xf2, 0xe1, 0xf0, 0xee, 0x54, 0x54, 0x98};
    return bv_has(v, off, sizeof sig) && std::memcmp(v.data + off, sig, sizeof sig) == 0;
}

} // namespace

void gps0_parse(const uint8_t* data, size_t size, int64_t base, int64_t start_us, GpsTrack* track)
{
    const ByteView v{data, size};
    if (enciphered_start(v, 0)) {
        int64_t index = 0;
        // Stops at the first record without the signature or at a tail shorter than 311 bytes;
        // what follows is not tried as plain records.
        for (size_t off = 0; off + kEnciphered <= size && enciphered_start(v, off);
             off += kEnciphered, ++index) {
            GpsSample fix;
            const char* error = nullptr;
            std::vector<AccelAxes> accel;
            const int64_t t_us = gps_add_sat(start_us, index * 1000000);
            const bool ok =
                encrypted_text_decode(ByteView{data + off, kEnciphered}, &fix, &error, &accel);
            // The record's readings spread over its second.
            const int64_t n = int64_t(accel.size());
            // With n = 4 the readings fall at 0, 250000, 500000 and 750000 microseconds into the
            // second. With n = 0 the body, and so the division by n, never runs.
            for (int64_t j = 0; j < n; ++j) {
                const AccelAxes& a = accel[size_t(j)];
                gps_accel_add(track, base + int64_t(off), gps_add_sat(t_us, j * 1000000 / n),
                              a.g[0], a.g[1], a.g[2]);
            }
            // Tested only after the readings are added, so they are kept even when the record
            // gives no fix.
            if (!ok) {
                gps_issue_add(track, base + int64_t(off), error);
                continue;
            }
            fix.time_us = t_us;
            gps_fix_add(track, fix);
        }
        return;
    }
    if (size % kPlain != 0)
        gps_issue_add(track, base, "'gps0' box size is not a whole number of records");
    int64_t index = 0;
    for (size_t off = 0; off + kPlain <= size; off += kPlain, ++index) {
        double lat = 0, lon = 0;
        uint32_t alt = 0;
        uint16_t speed = 0;
        bv_f64le(v, off, &lat);
        bv_f64le(v, off + 8, &lon);
        bv_u32le(v, off + 0x10, &alt);
        // Plain indexing is in bounds here: the loop condition guarantees 32 bytes from off.
        speed = uint16_t(data[off + 0x14] | data[off + 0x15] << 8);
        const uint8_t* t = data + off + 0x16;
        // These limits are in ddmm form: 9000 is 90 degrees 0 minutes, 18000 is 180 degrees.
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 9000 ||
            std::fabs(lon) > 18000) {
            gps_issue_add(track, base + int64_t(off), "'gps0' record without a position");
            continue;
        }
        GpsSample fix;
        fix.latitude = gps_ddmm_to_degrees(lat);
        fix.longitude = gps_ddmm_to_degrees(lon);
        fix.time_us = gps_add_sat(start_us, index * 1000000);
        // A date out of range leaves the fix without UTC; its position and index time are still
        // used.
        gps_fix_set_utc(&fix, 2000 + t[0], t[1], t[2], t[3], t[4], t[5], 0);
        // The course byte holds half the angle: 90 gives 180 degrees, and 255 gives 510, which is
        // folded to 150.
        gps_fix_set_motion(&fix, true, speed * kKphToMps, true, data[off + 0x1C] * 2.0);
        // The cast restores the sign: 0xFFFFFFF6 becomes -10 metres.
        gps_fix_set_altitude(&fix, int32_t(alt));
        if (!gps_fix_add(track, fix))
            gps_issue_add(track, base + int64_t(off), "'gps0' record with bad coordinates");
    }
}

bool gps0_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    // The track may already hold fixes, so success is judged by growth, not by the total.
    const size_t before = track->fixes.size();
    Mp4Box box;
    if (!mp4_box_find(file, 0, file->size, mp4_fourcc("gps0"), &box))
        return false;
    std::vector<uint8_t> payload;
    if (!box_payload_read(file, box, kMaxRead, &payload, track))
        return track->fixes.size() > before;
    gps0_parse(payload.data(), payload.size(), box.offset + box.header, start_us, track);
    return track->fixes.size() > before;
}

namespace
{
// The accelerometer box beside it, which may be there without a fix.
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    const bool fixes = gps0_read(in.file, in.clock->first_us, found);
    gsen_read(in.file, in.clock->first_us, found);
    return fixes;
}
} // namespace

extern const GpsSource gps_source_gps0 = {"gps0", gps_source_has_boxes, read_source};
