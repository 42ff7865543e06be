/*
 * Walks the fixed-size records from the start and passes each reading to gps_accel_add, which
 * applies the range check. The walk ends at the end marker, at a time code that goes backwards or
 * when less than a whole record is left.
 */
#include "accel_3gf.h"

#include "accel_series.h"

namespace
{

constexpr size_t kRecord = 10;

double tenths(ByteView v, size_t off)
{
    // The cast to int16_t restores the sign: 0xFFF6 is -10, so -1.0 g.
    uint16_t u = 0;
    bv_u16be(v, off, &u);
    return double(int16_t(u)) / 10.0;
}

} // namespace

void accel_3gf_parse(ByteView v, int64_t base_offset, int64_t start_us, GpsTrack* track)
{
    size_t off = 0;
    uint32_t last = 0;
    for (; off + kRecord <= v.size; off += kRecord) {
        uint32_t tc = 0;
        bv_u32be(v, off, &tc);
        if (tc == 0xFFFFFFFFu)
            return;
        // Equal time codes pass; only a smaller one ends the run.
        if (tc < last) {
            gps_issue_add(track, base_offset + int64_t(off),
                          "accelerometer time code goes backwards; the rest is left out");
            return;
        }
        last = tc;
        gps_accel_add(track, base_offset + int64_t(off), gps_add_sat(start_us, int64_t(tc) * 1000),
                      tenths(v, off + 4), tenths(v, off + 6), tenths(v, off + 8));
    }
    // A bare end marker needs just these four bytes: with 24 bytes, two records are read and the
    // last four are checked here. A tail of one to three bytes is ignored without an issue.
    if (off < v.size && v.size - off >= 4) {
        uint32_t tc = 0;
        bv_u32be(v, off, &tc);
        if (tc != 0xFFFFFFFFu)
            gps_issue_add(track, base_offset + int64_t(off), "accelerometer record cut off");
    }
}
