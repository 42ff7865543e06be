/*
 * Reads position records from one uuid box inside moov. garmin_uuid_read steps through moov's
 * children until the type and the first 16 bytes match, then loads that box for garmin_uuid_parse,
 * which places each record on the track by its distance in time from the first.
 */
#include "garmin_uuid.h"

#include "gps_sources.h"

#include "box_payload.h"
#include "byte_view.h"

#include <cstring>

namespace
{

const uint8_t kUuid[16] = {0x9b, 0x63, 0x0f, 0x8d, 0x63, 0x74, 0x40, 0xec,
                           0x82, 0x04, 0xbc, 0x5f, 0xf5, 0x09, 0x17, 0x28};
// The 17 are the leap days from 1904 to 1968: 24107 days, or 2082844800 seconds.
constexpr int64_t kEpoch1904 = (66LL * 365 + 17) * 86400; // 1904-01-01 to 1970-01-01, seconds

} // namespace

void garmin_uuid_parse(const uint8_t* data, size_t size, int64_t start_us, GpsTrack* track)
{
    const ByteView v{data, size};
    if (size < 16 || std::memcmp(data, kUuid, 16) != 0)
        return;
    bool first = true;
    int64_t origin = 0;
    // Only whole records are read, which keeps the reads below in bounds: 73 bytes hold records at
    // 33 and 53, and a shorter tail is ignored.
    for (size_t pos = 33; pos + 20 <= size; pos += 20) {
        uint32_t t = 0, lat = 0, lon = 0;
        uint16_t mph = 0;
        bv_u32be(v, pos, &t);
        bv_u16be(v, pos + 4, &mph);
        bv_u32be(v, pos + 12, &lat);
        bv_u32be(v, pos + 16, &lon);
        GpsSample fix;
        // The signed cast gives south and west their minus sign: 0x40000000 is 90 degrees,
        // 0xC0000000 is -90.
        fix.latitude = int32_t(lat) * (180.0 / 2147483648.0);
        fix.longitude = int32_t(lon) * (180.0 / 2147483648.0);
        const int64_t unix_s = int64_t(t) - kEpoch1904;
        // Set before the coordinates are checked, so a rejected first record still fixes the zero
        // point for the later ones.
        if (first) {
            origin = unix_s;
            first = false;
        }
        fix.time_us = gps_add_sat(start_us, (unix_s - origin) * 1000000);
        fix.has_utc = true;
        fix.utc_us = unix_s * 1000000;
        gps_fix_set_motion(&fix, true, mph * 1609.344 / 3600.0, false, 0);
        if (!gps_fix_add(track, fix))
            gps_issue_add(track, int64_t(pos), "Garmin-style record with bad coordinates");
    }
}

bool garmin_uuid_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    // The track may already hold fixes, so success is judged by growth, not by a non-empty list.
    const size_t before = track->fixes.size();
    Mp4Box moov;
    if (!mp4_box_find(file, 0, file->size, mp4_fourcc("moov"), &moov))
        return false;
    std::string error;
    int64_t off = moov.offset + moov.header;
    const int64_t end = moov.offset + moov.size;
    std::vector<uint8_t> head;
    for (int i = 0; i < 100000 && off < end; ++i) {
        Mp4Box box;
        if (!mp4_box_read(file, off, end, &box, &error))
            return false;
        if (box.type == mp4_fourcc("uuid") &&
            gps_file_read(file, box.offset + box.header, 16, &head) && head.size() == 16 &&
            std::memcmp(head.data(), kUuid, 16) == 0) {
            std::vector<uint8_t> payload;
            if (box_payload_read(file, box, 16 << 20, &payload, track))
                garmin_uuid_parse(payload.data(), payload.size(), start_us, track);
            // The first matching box decides the result; later children of moov are not looked at.
            return track->fixes.size() > before;
        }
        off += box.size;
    }
    return false;
}

extern const GpsSource gps_source_garmin_uuid = {"garmin-uuid", gps_source_has_boxes,
                                                 gps_source_read_box<garmin_uuid_read>};
