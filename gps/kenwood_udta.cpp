/*
 * Scans a dash cam's udta payload for text records and turns them into fixes and accelerometer
 * readings. The reader walks the top-level boxes until one starts with the magic, then hands its
 * payload to the parser. The parser cuts the payload at 0xfe bytes and reads each record left to
 * right, every field starting where the previous one stopped. Time comes from counting dated
 * records, not from the dates in them.
 */
#include "kenwood_udta.h"

#include "gps_sources.h"

#include "accel_series.h"
#include "box_payload.h"
#include "text_digits.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{

constexpr char kMagic[] = "VIDEOUUUUUUUUUUUUUUUUUUUUUU"; // "VIDEO" and 22 'U's

// Moves p past the digits it takes and returns false when there are none. The callers' limits of
// at most 12 digits keep v far from overflow.
bool number(const char*& p, const char* end, int64_t* out, int max_digits)
{
    int64_t v = 0;
    int n = 0;
    for (; p < end && *p >= '0' && *p <= '9' && n < max_digits; ++p, ++n)
        v = v * 10 + (*p - '0');
    *out = v;
    return n > 0;
}

// A sign and digits; false (p unmoved) when there is none.
bool signed_number(const char*& p, const char* end, int64_t* out)
{
    if (p >= end || (*p != '+' && *p != '-'))
        return false;
    const char* q = p + 1;
    if (!number(q, end, out, 9))
        return false;
    if (*p == '-')
        *out = -*out;
    p = q;
    return true;
}

// The accelerometer readings after the speed: groups of three signed numbers
// in 1/1000 g, spread over the record's second.
void add_accel(const char* p, const char* stop, int64_t t_us, int64_t offset, GpsTrack* track)
{
    // Readings are collected first because their spacing depends on how many there are: four fall
    // at 0, 250, 500 and 750 ms. An incomplete last group is dropped.
    std::vector<std::array<int64_t, 3>> readings;
    for (;;) {
        std::array<int64_t, 3> a;
        const char* q = p;
        if (!signed_number(q, stop, &a[0]) || !signed_number(q, stop, &a[1]) ||
            !signed_number(q, stop, &a[2]))
            break;
        readings.push_back(a);
        p = q;
    }
    const int64_t n = int64_t(readings.size());
    for (int64_t j = 0; j < n; ++j) {
        const auto& a = readings[size_t(j)];
        gps_accel_add(track, offset, gps_add_sat(t_us, j * 1000000 / n), a[0] / 1000.0,
                      a[1] / 1000.0, a[2] / 1000.0);
    }
}

} // namespace

void kenwood_udta_parse(const uint8_t* data, size_t size, int64_t start_us, GpsTrack* track)
{
    if (!data || size == 0)
        return;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    int64_t index = 0;
    for (const char* p = text; end - p >= 2; ++p) {
        if (uint8_t(p[0]) != 0xfe || uint8_t(p[1]) != 0xfe)
            continue;
        const char* r = p + 2;
        const char* stop = r;
        while (stop < end && uint8_t(*stop) != 0xfe)
            ++stop;
        // Leaves p one byte short of the next 0xfe, so that the loop's ++p lands on it and the
        // next marker is not missed.
        p = stop - 1;
        // Two 14-digit dates, each followed by one byte, take 30 bytes; this makes the fixed
        // offsets below readable.
        if (stop - r < 2 * 15)
            continue;
        int dummy = 0;
        // Each date is checked in pieces of 9 and 5 digits because 14 digits do not fit an int.
        // The values are not used.
        if (!gps_parse_digits(r, 9, &dummy) || !gps_parse_digits(r + 9, 5, &dummy) ||
            !gps_parse_digits(r + 15, 9, &dummy) || !gps_parse_digits(r + 24, 5, &dummy))
            continue;
        // Every dated record is one second, with a position or not.
        const int64_t t_us = gps_add_sat(start_us, index++ * 1000000);
        const char* q = r + 30;
        int64_t lat = 0, lon = 0;
        if (q >= stop || (*q != 'N' && *q != 'S'))
            continue;
        const char ns = *q++;
        if (!number(q, stop, &lat, 12) || q >= stop || (*q != 'E' && *q != 'W'))
            continue;
        const char ew = *q++;
        if (!number(q, stop, &lon, 12))
            continue;
        GpsSample fix;
        // 35300000 stands for 3530.0000, that is 35 degrees 30 minutes, and becomes 35.5.
        const double la = gps_ddmm_to_degrees(lat / 1e4), lo = gps_ddmm_to_degrees(lon / 1e4);
        fix.latitude = ns == 'S' ? -la : la;
        fix.longitude = ew == 'W' ? -lo : lo;
        fix.time_us = t_us;
        // The fields follow one another, so a record without a readable altitude gives no speed or
        // readings either, but its position is still added.
        if (q + 5 <= stop && (*q == '+' || *q == '-')) {
            int alt = 0;
            if (gps_parse_digits(q + 1, 4, &alt)) {
                gps_fix_set_altitude(&fix, *q == '-' ? -alt : alt);
                const char* s = q + 5;
                int64_t kph = 0;
                // Digits stop at the next sign, which begins the readings: "+0012065+006+009+004"
                // is 12 m, 65 km/h, then 0.006, 0.009 and 0.004 g.
                if (number(s, stop, &kph, 6)) {
                    gps_fix_set_motion(&fix, true, double(kph) * kKphToMps, false, 0);
                    add_accel(s, stop, t_us, p - text, track);
                }
            }
        }
        if (!gps_fix_add(track, fix))
            gps_issue_add(track, p - text, "Kenwood-style record with bad coordinates");
    }
}

bool kenwood_udta_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    const size_t before = track->fixes.size();
    std::string error;
    int64_t off = 0;
    // Walks the boxes itself because mp4_box_find stops at the first udta, which may be an
    // ordinary one without the magic.
    for (int i = 0; i < 100000 && off < file->size; ++i) {
        Mp4Box box;
        if (!mp4_box_read(file, off, file->size, &box, &error))
            return false;
        if (box.type == mp4_fourcc("udta")) {
            std::vector<uint8_t> head;
            // Reads just the magic's length, without the terminating NUL, before loading a whole
            // payload.
            if (gps_file_read(file, box.offset + box.header, sizeof kMagic - 1, &head) &&
                head.size() == sizeof kMagic - 1 &&
                std::memcmp(head.data(), kMagic, head.size()) == 0) {
                std::vector<uint8_t> payload;
                if (box_payload_read(file, box, 16 << 20, &payload, track))
                    kenwood_udta_parse(payload.data(), payload.size(), start_us, track);
                // The first box with the magic settles the result, even if it held no fixes.
                return track->fixes.size() > before;
            }
        }
        off += box.size;
    }
    return false;
}

extern const GpsSource gps_source_kenwood_udta = {"kenwood-udta", gps_source_has_boxes,
                                                  gps_source_read_box<kenwood_udta_read>};
