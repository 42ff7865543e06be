/*
 * Walks the tagged records of one box payload and turns them into GPS fixes and accelerometer
 * readings on the video's time line. ttad_read finds and loads the box, then ttad_parse makes a
 * single pass in which a time code sets the current time and the fixes and readings after it take
 * that time. The pass begins out of step with the records and falls back to that state at an
 * unknown type; a plausible time code ends it.
 */
#include "ttad_box.h"

#include "gps_sources.h"

#include "accel_series.h"

#include "box_payload.h"
#include "byte_view.h"

#include <cmath>
#include <string>

namespace
{

size_t record_size(uint8_t type)
{
    switch (type) {
    case 0:
    case 2:
    case 3:
        return 12;
    case 1:
        return 4;
    case 5:
        return 92;
    case 0xff:
        return 4;
    default:
        return 0;
    }
}

// d starts as NaN so that a read which stores nothing yields NaN rather than a plausible number.
double f64(ByteView v, size_t off)
{
    double d = NAN;
    bv_f64le(v, off, &d);
    return d;
}

} // namespace

void ttad_parse(const uint8_t* data, size_t size, int64_t start_us, GpsTrack* track)
{
    const ByteView v{data, size};
    size_t pos = 76;
    bool resync = true;
    int skipped = 0;
    int64_t sample_ms = 0;
    while (pos < size) {
        const uint8_t type = data[pos++];
        // Out of step, no record length can be relied on, so the search moves on byte by byte
        // until a time code fits.
        if (resync && type != 0xff) {
            if (++skipped > 0x100) {
                gps_issue_add(track, int64_t(pos), "unrecognised or bad TTAD data");
                return;
            }
            continue;
        }
        const size_t len = record_size(type);
        if (len == 0) {
            gps_issue_add(track, int64_t(pos) - 1,
                          "unknown TTAD record type " + std::to_string(type));
            resync = true;
            ++skipped;
            continue;
        }
        // A record cut off by the end of the payload ends the parse without an issue; what was
        // added before it stays.
        if (pos + len > size)
            return;
        if (type == 0xff) {
            uint32_t tm = 0;
            bv_u32le(v, pos, &tm);
            if (resync) {
                // With the last code at 1000 ms, only 1000 to 1250 is accepted; the first code
                // must lie in 0 to 250. A refused code advances past its type byte alone, so its
                // four data bytes are searched too.
                if (int64_t(tm) < sample_ms || int64_t(tm) > sample_ms + 250) {
                    ++skipped;
                    continue;
                }
                resync = false;
                skipped = 0;
            }
            pos += len;
            sample_ms = tm;
            continue;
        }
        if (type == 3) {
            int32_t a[3];
            for (size_t i = 0; i < 3; ++i) {
                uint32_t u = 0;
                bv_u32le(v, pos + 4 * i, &u);
                a[i] = int32_t(u);
            }
            gps_accel_add(track, int64_t(pos), gps_add_sat(start_us, sample_ms * 1000),
                          a[0] / 1000.0, a[1] / 1000.0, a[2] / 1000.0);
        }
        if (type == 5) {
            GpsSample fix;
            fix.latitude = f64(v, pos + 0x1C);
            fix.longitude = f64(v, pos + 0x24);
            fix.time_us = gps_add_sat(start_us, sample_ms * 1000);
            const double t = f64(v, pos);
            // The upper bound keeps t * 1e6 near 2.5e17, well inside int64. A fix failing this
            // test has no UTC but keeps its time code's place.
            if (std::isfinite(t) && t > 0 && t < 253402300800.0) {
                fix.has_utc = true;
                fix.utc_us = int64_t(std::llround(t * 1e6));
            }
            gps_fix_set_motion(&fix, true, f64(v, pos + 0x0C), true, f64(v, pos + 0x30));
            gps_fix_set_altitude(&fix, f64(v, pos + 0x14));
            if (!gps_fix_add(track, fix))
                gps_issue_add(track, int64_t(pos), "TTAD GPS record with bad coordinates");
        }
        pos += len;
    }
}

bool ttad_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    const size_t before = track->fixes.size();
    static const uint32_t path[] = {mp4_fourcc("moov"), mp4_fourcc("udta"), mp4_fourcc("TTMD"),
                                    mp4_fourcc("TTAD")};
    Mp4Box box;
    if (!box_find_path(file, path, 4, &box))
        return false;
    std::vector<uint8_t> payload;
    if (box_payload_read(file, box, 64 << 20, &payload, track))
        ttad_parse(payload.data(), payload.size(), start_us, track);
    // Accelerometer readings alone give false, although they stay in the track.
    return track->fixes.size() > before;
}

extern const GpsSource gps_source_ttad = {"ttad", gps_source_has_boxes,
                                          gps_source_read_box<ttad_read>};
