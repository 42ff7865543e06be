/*
 * Recovers GPS fixes and accelerometer readings from a trailer that can only be walked from the
 * end of the file towards its start. The reader checks the magic, then steps from record header to
 * record header and keeps copies of the GPS and accelerometer records. Once the walk ends, for
 * whatever reason, it parses what it kept in file order. The parsers share an origin across the
 * records of one kind, so times run on from one record to the next.
 */
#include "insta360_trailer.h"

#include "gps_sources.h"

#include "accel_series.h"
#include "byte_view.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

constexpr char kMagic[] = "8db42d694ccc418790edff439fe026bf";
constexpr size_t kEntry = 53;
constexpr int kMaxRecords = 100000;
// Caps accelerometer records as well as GPS ones, before the buffer for them is filled.
constexpr uint32_t kMaxGpsRecord = 64u << 20;

} // namespace

void insta360_parse_gps(const uint8_t* data, size_t size, int64_t start_us, bool* have_origin,
                        int64_t* origin_s, GpsTrack* track)
{
    const ByteView v{data, size};
    // An odd length is only reported; the whole entries before the leftover bytes are still
    // parsed.
    if (size % kEntry)
        gps_issue_add(track, 0, "Insta360-style GPS record of an odd length");
    for (size_t p = 0; p + kEntry <= size; p += kEntry) {
        const uint8_t* e = data + p;
        // Void entries are passed over before the origin is set, so they cannot become time zero.
        if (e[10] != 'A')
            continue; // void fix
        const uint8_t ns = e[19], ew = e[28];
        // An unknown hemisphere letter gives up the rest of this record, while fixes already added
        // stay.
        if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W' && ew != 'O')) {
            gps_issue_add(track, int64_t(p), "unrecognised Insta360-style GPS entry");
            return;
        }
        uint32_t t = 0;
        double lat = NAN, lon = NAN, speed = NAN, course = NAN, alt = NAN;
        bv_u32le(v, p, &t);
        bv_f64le(v, p + 11, &lat);
        bv_f64le(v, p + 20, &lon);
        bv_f64le(v, p + 29, &speed);
        bv_f64le(v, p + 37, &course);
        bv_f64le(v, p + 45, &alt);
        GpsSample fix;
        // The letter forces the sign for south and west, whether or not the stored value is
        // already negative: 12.5 and -12.5 with 'W' both give -12.5. For north and east the stored
        // sign is kept.
        fix.latitude = ns == 'S' ? -std::fabs(lat) : lat;
        fix.longitude = ew != 'E' ? -std::fabs(lon) : lon;
        if (!*have_origin) {
            *origin_s = t;
            *have_origin = true;
        }
        // Widening to 64 bits before subtracting lets an entry older than the origin come out
        // earlier instead of wrapping. With origin 1000, an entry at 1003 lands 3 s after
        // start_us.
        fix.time_us = gps_add_sat(start_us, (int64_t(t) - *origin_s) * 1000000);
        fix.has_utc = true;
        fix.utc_us = int64_t(t) * 1000000;
        gps_fix_set_motion(&fix, true, speed, true, course);
        gps_fix_set_altitude(&fix, alt);
        if (!gps_fix_add(track, fix))
            gps_issue_add(track, int64_t(p), "Insta360-style GPS entry with bad coordinates");
    }
}

void insta360_parse_accel(const uint8_t* data, size_t size, int64_t base, int64_t start_us,
                          bool* have_origin, uint64_t* origin_ms, GpsTrack* track)
{
    // 56-byte entries hold doubles; 20-byte ones u16s. A length that both
    // divide is told by the first entry: doubles have NULs at 16..18.
    size_t entry = 0;
    // 280 bytes, for example, could be 14 short entries or 5 long ones, so only such lengths need
    // the look at the first entry. A length that fits neither also reaches the last branch and is
    // rejected by the check below.
    if (size % 20 != 0 && size % 56 == 0)
        entry = 56;
    else if (size % 56 != 0 && size % 20 == 0)
        entry = 20;
    else if (size >= 20)
        entry = data[16] == 0 && data[17] == 0 && data[18] == 0 ? 56 : 20;
    // Empty data leaves entry at 0, which has to be tested first because the modulo would divide
    // by zero.
    if (entry == 0 || size % entry != 0) {
        gps_issue_add(track, base, "Insta360-style accelerometer record of an odd length");
        return;
    }
    const ByteView v{data, size};
    for (size_t p = 0; p + entry <= size; p += entry) {
        uint64_t ms = 0;
        for (int i = 7; i >= 0; --i)
            ms = ms << 8 | data[p + size_t(i)];
        if (!*have_origin) {
            *have_origin = true;
            *origin_ms = ms;
        }
        // A time code before the origin, or 2^40 ms or more after it, is placed at start_us. The
        // bound also keeps since * 1000 well inside 64 bits.
        const int64_t since = ms >= *origin_ms && ms - *origin_ms < (uint64_t(1) << 40)
                                  ? int64_t(ms - *origin_ms)
                                  : 0;
        double a[3];
        for (size_t i = 0; i < 3; ++i) {
            if (entry == 56) {
                a[i] = NAN;
                bv_f64le(v, p + 8 + 8 * i, &a[i]);
            } else {
                // The u16 is centred on 0x8000: raw 0x83E8 is 33768, less 32768 is 1000, which
                // gives 1.0 g.
                a[i] = (int(data[p + 8 + 2 * i] | data[p + 9 + 2 * i] << 8) - 0x8000) / 1000.0;
            }
        }
        gps_accel_add(track, base + int64_t(p), gps_add_sat(start_us, since * 1000), a[0], a[1],
                      a[2]);
    }
}

// The result speaks for fixes only: a trailer with nothing but accelerometer records fills
// track->accel and still returns false.
bool insta360_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    const size_t before = track->fixes.size();
    if (file->size < 78)
        return false;
    std::vector<uint8_t> tail;
    if (!gps_file_read(file, file->size - 78, 78, &tail) || tail.size() != 78 ||
        std::memcmp(tail.data() + 46, kMagic, 32) != 0)
        return false;
    const ByteView tv{tail.data(), tail.size()};
    uint32_t trailer_len = 0;
    bv_u32le(tv, 38, &trailer_len);
    // Checked before the subtraction below, which would otherwise put the trailer's start before
    // the file's.
    if (trailer_len > file->size) {
        gps_issue_add(track, file->size - 78, "Insta360-style trailer longer than the file");
        return track->fixes.size() > before;
    }
    const int64_t trailer_start = file->size - int64_t(trailer_len);
    uint16_t id = uint16_t(tail[0] | tail[1] << 8);
    uint32_t len = 0;
    bv_u32le(tv, 2, &len);
    int64_t pos = file->size - 78; // end of the current record's data
    bool have_origin = false;
    int64_t origin_s = 0;
    std::vector<uint8_t> data, head;
    std::vector<std::vector<uint8_t>> gps;                       // back to front
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> accel; // back to front
    for (int i = 0; i < kMaxRecords; ++i) {
        const int64_t start = pos - int64_t(len);
        // len is unsigned 32-bit and widened first, so an oversized length gives a start below the
        // trailer and ends the walk here.
        if (start < trailer_start || start < 0)
            break;
        if (id == 0x700) {
            if (len > kMaxGpsRecord) {
                // Ends the walk, but records gathered so far are still parsed after the loop.
                gps_issue_add(track, start, "Insta360-style GPS record too large");
                break;
            }
            if (!gps_file_read(file, start, len, &data) || data.size() != len)
                break;
            gps.push_back(data);
        } else if (id == 0x300) {
            if (len > kMaxGpsRecord) {
                gps_issue_add(track, start, "Insta360-style accelerometer record too large");
                break;
            }
            if (!gps_file_read(file, start, len, &data) || data.size() != len)
                break;
            accel.emplace_back(start, data);
        }
        // The header before this record sits in the 6 bytes ahead of its data, and its own data
        // ends where that header begins. In a 1000-byte file whose last record has 106 bytes, data
        // starts at 816 and the next header at 810.
        pos = start - 6;
        if (pos < trailer_start || !gps_file_read(file, pos, 6, &head) || head.size() != 6)
            break;
        id = uint16_t(head[0] | head[1] << 8);
        bv_u32le(ByteView{head.data(), head.size()}, 2, &len);
    }
    // In file order, so that the first entry sets the origin.
    for (auto it = gps.rbegin(); it != gps.rend(); ++it)
        insta360_parse_gps(it->data(), it->size(), start_us, &have_origin, &origin_s, track);
    // The accelerometer has its own origin because its time codes are milliseconds on a separate
    // count, not Unix seconds.
    bool have_accel_origin = false;
    uint64_t accel_origin = 0;
    for (auto it = accel.rbegin(); it != accel.rend(); ++it)
        insta360_parse_accel(it->second.data(), it->second.size(), it->first, start_us,
                             &have_accel_origin, &accel_origin, track);
    return track->fixes.size() > before;
}

// Without extern, a const object at namespace scope would have internal linkage and could not be
// named from other sources.
extern const GpsSource gps_source_insta360 = {"insta360", gps_source_has_boxes,
                                              gps_source_read_box<insta360_read>};
