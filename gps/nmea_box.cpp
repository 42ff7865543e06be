/*
 * Finds NMEA lines stored in sub-boxes of an MP4 file and adds them to the track. nmea_box_read
 * walks the top-level boxes and hands candidates to read_container, which checks the first eight
 * payload bytes before loading more; nmea_box_parse then goes through the sub-boxes. An 'sttm'
 * start time applies only to 'gps ' sub-boxes after it, so their order matters. The first
 * container that yields NMEA text ends the search.
 */
#include "nmea_box.h"

#include "gps_sources.h"

#include "accel_3gf.h"
#include "byte_view.h"
#include "nmea.h"

#include <vector>

namespace
{

constexpr int64_t kMaxBoxRead = 16 << 20;

// The payload of a Pittasoft-style container starts with a sub-box we know.
bool looks_like_container(ByteView v)
{
    static const char* kinds[] = {"cprt", "sttm", "ptnm", "ptrh", "thum", "gps ", "3gf "};
    // The size is big-endian, so two leading zero bytes mean a first sub-box below 65536 bytes.
    // Its name follows at byte 4.
    if (v.size < 8 || v.data[0] != 0 || v.data[1] != 0)
        return false;
    for (const char* k : kinds)
        if (bv_equals(v, 4, k, 4))
            return true;
    return false;
}

bool read_container(const GpsFile* file, const Mp4Box& box, GpsTrack* track)
{
    int64_t len = box.size - box.header;
    if (len < 8)
        return false;
    std::vector<uint8_t> head;
    // 'free' and 'udta' boxes are common and can be large, so eight bytes decide whether the
    // payload is loaded.
    if (!gps_file_read(file, box.offset + box.header, 8, &head) ||
        !looks_like_container(ByteView{head.data(), head.size()}))
        return false;
    if (len > kMaxBoxRead) {
        gps_issue_add(track, box.offset, "GPS text box larger than 16 MB; reading its start");
        len = kMaxBoxRead;
    }
    std::vector<uint8_t> payload;
    if (!gps_file_read(file, box.offset + box.header, size_t(len), &payload))
        return false;
    return nmea_box_parse(payload.data(), payload.size(), box.offset + box.header, track);
}

} // namespace

bool nmea_box_parse(const uint8_t* data, size_t size, int64_t base_offset, GpsTrack* track)
{
    ByteView v{data, size};
    if (!looks_like_container(v))
        return false;
    bool have_start = false;
    int64_t start_ms = 0;
    bool found = false;
    size_t off = 0;
    while (off + 8 <= size) {
        uint32_t sub_size = 0;
        bv_u32be(v, off, &sub_size);
        // With 50 bytes left, a sub-box claiming 80 is reported and cut to 50. A size below 8 ends
        // the walk, since `off` could not move past the header; zero does so without an issue, as
        // it is plain padding.
        if (sub_size < 8 || sub_size > size - off) {
            if (sub_size != 0)
                gps_issue_add(track, base_offset + int64_t(off), "sub-box size runs past its box");
            if (sub_size < 8)
                break;
            sub_size = uint32_t(size - off); // read what is there
        }
        if (bv_equals(v, off + 4, "sttm", 4)) {
            uint64_t ms;
            // Below 2^52 ms, the later multiplication by 1000 stays within int64.
            if (bv_u64be(v, off + 8, &ms) && ms < (uint64_t(1) << 52)) {
                have_start = true;
                start_ms = int64_t(ms);
            } else {
                gps_issue_add(track, base_offset + int64_t(off), "bad 'sttm' start time");
            }
        } else if (bv_equals(v, off + 4, "3gf ", 4)) {
            accel_3gf_parse(ByteView{data + off + 8, sub_size - 8u}, base_offset + int64_t(off) + 8,
                            0, track);
        } else if (bv_equals(v, off + 4, "gps ", 4)) {
            std::vector<NmeaFix> fixes;
            nmea_parse_text(reinterpret_cast<const char*>(data + off + 8), sub_size - 8, 1, &fixes,
                            track);
            found = found || !fixes.empty();
            // Local copies: without 'sttm', each 'gps ' sub-box counts from its own first prefixed
            // line.
            int64_t origin = start_ms;
            bool origin_set = have_start;
            int64_t last_us = 0;
            for (const NmeaFix& f : fixes) {
                int64_t time_us;
                if (f.has_prefix) {
                    if (!origin_set) {
                        origin = f.prefix_ms;
                        origin_set = true;
                    }
                    // With 'sttm' at 1000000 and a prefix of 1001500, the fix lies at 1500 ms, or
                    // 1500000 us.
                    time_us = (f.prefix_ms - origin) * 1000;
                } else {
                    // The step is zero while the track is empty, so its first fix lands at
                    // last_us, initially 0; after that each such line adds one second.
                    time_us = last_us + (track->fixes.empty() ? 0 : 1000000);
                }
                last_us = time_us;
                gps_fix_add(track, nmea_gps_fix(f, time_us));
            }
        }
        off += sub_size;
    }
    return found;
}

bool nmea_box_read(const GpsFile* file, GpsTrack* track)
{
    // The result depends on fixes added here, not on those already in the track.
    const size_t before = track->fixes.size();
    std::string error;
    int64_t off = 0;
    for (int i = 0; i < 100000 && off < file->size; ++i) {
        Mp4Box box;
        if (!mp4_box_read(file, off, file->size, &box, &error))
            break;
        if ((box.type == mp4_fourcc("free") || box.type == mp4_fourcc("udta")) &&
            read_container(file, box, track))
            return track->fixes.size() > before;
        if (box.type == mp4_fourcc("moov")) {
            Mp4Box udta;
            if (mp4_box_find(file, box.offset + box.header, box.offset + box.size,
                             mp4_fourcc("udta"), &udta) &&
                read_container(file, udta, track))
                return track->fixes.size() > before;
        }
        off += box.size;
    }
    return false;
}

// A const at namespace scope is local to its file by default; `extern` makes it visible to other
// files.
extern const GpsSource gps_source_nmea_box = {"nmea-box", gps_source_has_boxes,
                                              gps_source_read_box_untimed<nmea_box_read>};
