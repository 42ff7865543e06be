/*
 * Walks the boxes of a file until a known chunk tag stands where a box header would be, then loads
 * the rest from there, up to a limit, and decodes its chunks. riff_trailer_parse steps from chunk
 * to chunk by length and hands positions and accelerometer data to their own record parsers,
 * passing over other tags. Both parsers add a record's milliseconds to start_us. The base offset
 * is handed down so that issues name a place in the file, not in the buffer.
 */
#include "riff_trailer.h"

#include "gps_sources.h"

#include "accel_series.h"
#include "byte_view.h"
#include "mp4_box.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int64_t kMaxTrailer = 32 << 20;
constexpr size_t kRecord = 0x28;

bool is_chunk_tag(const uint8_t* p)
{
    static const char* tags[] = {"gpsa", "gps0", "gsen", "gsea"};
    for (const char* t : tags)
        if (std::memcmp(p, t, 4) == 0)
            return true;
    return false;
}

void parse_gps0(ByteView v, int64_t base, int64_t start_us, GpsTrack* track)
{
    // A tail shorter than one record is left out without an issue.
    for (size_t pos = 0; pos + kRecord <= v.size; pos += kRecord) {
        if (!bv_equals(v, pos, "AITG", 4)) {
            gps_issue_add(track, base + int64_t(pos),
                          "unrecognised record in the trailer's gps0 chunk");
            return;
        }
        // Starting from NAN makes a coordinate that was not filled in fail the finite check below.
        double lat = NAN, lon = NAN;
        bv_f64le(v, pos + 4, &lat);
        bv_f64le(v, pos + 12, &lon);
        // The limits are in ddmm.mmmm form, where 9000 is 90 degrees and 18000 is 180 degrees. A
        // value beyond them ends the chunk, whereas a fix refused by gps_fix_add costs only that
        // record.
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 9000 ||
            std::fabs(lon) > 18000) {
            gps_issue_add(track, base + int64_t(pos), "bad record in the trailer's gps0 chunk");
            return;
        }
        const uint8_t* r = v.data + pos;
        GpsSample fix;
        fix.latitude = gps_ddmm_to_degrees(lat) * (r[0x21] == 2 ? -1 : 1);
        fix.longitude = gps_ddmm_to_degrees(lon) * (r[0x22] == 2 ? -1 : 1);
        uint32_t ms = 0;
        bv_u32le(v, pos + 0x24, &ms);
        // Widened to 64 bits before multiplying: 5,000,000 ms is 5,000,000,000 us, more than 32
        // bits hold.
        fix.time_us = gps_add_sat(start_us, int64_t(ms) * 1000);
        gps_fix_set_utc(&fix, 1900 + r[0x1A], r[0x1B], r[0x1C], r[0x1D], r[0x1E], r[0x1F], 0);
        // The speed's low byte comes first, so 0x2C then 0x01 is 300 knots. A course byte of 90
        // means 180 degrees.
        gps_fix_set_motion(&fix, true, (r[0x18] | r[0x19] << 8) * kKnotsToMps, true, r[0x20] * 2.0);
        if (!gps_fix_add(track, fix))
            gps_issue_add(track, base + int64_t(pos), "trailer record with bad coordinates");
    }
}

// 12-byte records: "AITS", i8 x, y, z in 1/24 g, one byte, u32 LE
// milliseconds since the start of the video.
void parse_gsen(ByteView v, int64_t base, int64_t start_us, GpsTrack* track)
{
    for (size_t pos = 0; pos + 12 <= v.size; pos += 12) {
        if (!bv_equals(v, pos, "AITS", 4)) {
            gps_issue_add(track, base + int64_t(pos),
                          "unrecognised record in the trailer's gsen chunk");
            return;
        }
        // The axes are signed bytes: 0xE8 is -24, which gives -1 g.
        const int8_t* r = reinterpret_cast<const int8_t*>(v.data + pos);
        uint32_t ms = 0;
        bv_u32le(v, pos + 8, &ms);
        gps_accel_add(track, base + int64_t(pos), gps_add_sat(start_us, int64_t(ms) * 1000),
                      r[4] / 24.0, r[5] / 24.0, r[6] / 24.0);
    }
}

} // namespace

void riff_trailer_parse(const uint8_t* data, size_t size, int64_t base, int64_t start_us,
                        GpsTrack* track)
{
    const ByteView v{data, size};
    size_t pos = 0;
    while (pos + 8 <= size) {
        // This test must come before the tag check, which would report the closing NULs as a bad
        // chunk.
        if (std::memcmp(data + pos, "\0\0\0\0", 4) == 0)
            return;
        uint32_t len = 0;
        bv_u32le(v, pos + 4, &len);
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = data[pos + size_t(i)];
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                  c == '_' || c == ' ')) {
                gps_issue_add(track, base + int64_t(pos), "bad chunk in the trailer");
                return;
            }
        }
        // The loop condition keeps size - pos - 8 from wrapping. A chunk that is too long is cut
        // to the bytes at hand, so its whole records are still decoded: a length of 200 with 100
        // bytes left becomes 100.
        if (len >= 0x2000000 || len > size - pos - 8) {
            gps_issue_add(track, base + int64_t(pos), "trailer chunk runs past the file");
            len = uint32_t(std::min<size_t>(len, size - pos - 8));
        }
        if (std::memcmp(data + pos, "gps0", 4) == 0)
            parse_gps0(ByteView{data + pos + 8, len}, base + int64_t(pos) + 8, start_us, track);
        else if (std::memcmp(data + pos, "gsen", 4) == 0)
            parse_gsen(ByteView{data + pos + 8, len}, base + int64_t(pos) + 8, start_us, track);
        // The next header follows directly, with no padding byte after an odd length as RIFF
        // proper has.
        pos += 8 + size_t(len);
    }
}

bool riff_trailer_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    // The track may already hold fixes, so success is judged by growth.
    const size_t before = track->fixes.size();
    std::string error;
    int64_t off = 0;
    std::vector<uint8_t> head;
    for (int i = 0; i < 100000 && off + 8 <= file->size; ++i) {
        // head[7] is the top byte of the little-endian length, so a tag is accepted only with a
        // length below 16 MB.
        if (gps_file_read(file, off, 8, &head) && head.size() == 8 && is_chunk_tag(head.data()) &&
            head[7] == 0) {
            std::vector<uint8_t> data;
            const int64_t len = std::min<int64_t>(file->size - off, kMaxTrailer);
            if (gps_file_read(file, off, size_t(len), &data))
                riff_trailer_parse(data.data(), data.size(), off, start_us, track);
            return track->fixes.size() > before;
        }
        Mp4Box box;
        if (!mp4_box_read(file, off, file->size, &box, &error))
            return false;
        off += box.size;
    }
    return false;
}

extern const GpsSource gps_source_riff_trailer = {"riff-trailer", gps_source_has_boxes,
                                                  gps_source_read_box<riff_trailer_read>};
