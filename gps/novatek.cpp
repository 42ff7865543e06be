/*
 * Locates "freeGPS " blocks in a video file and turns them into fixes. read_source first asks
 * novatek_read_index for the list in moov; when that yields no usable block, novatek_scan_mdat
 * searches the media data instead. Both fill the same vector of NovatekBlock, and both paths time
 * the blocks with one shared function. Indexed blocks are read and decoded through
 * novatek_read_one and novatek_parse_block, scanned ones through freegps_read_scanned.
 */
#include "novatek.h"

#include "gps_sources.h"
#include "freegps_scan.h"

#include "freegps_records.h"
#include "mp4_box.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

constexpr size_t kMinBlock = 92;   // shortest block with a 1J record
constexpr size_t kReadBlock = 512; // every binary record variant fits in this
constexpr size_t kReadText = 8192; // NMEA text of a 1B record
// In bytes read from mdat, and applied only as long as no block has turned up.
constexpr int64_t kScanGiveUp = 20 << 20;
constexpr size_t kMaxIndex = 1u << 20; // entries; a day of one-second blocks is 86 400

} // namespace

bool novatek_is_1b(ByteView v)
{
    // The digits fill bytes 52 to 65, so a block under 66 bytes is simply not 1B.
    if (!bv_has(v, 0x34, 14))
        return false;
    for (size_t i = 0x34; i < 0x34 + 14; ++i)
        if (v.data[i] < '0' || v.data[i] > '9')
            return false;
    return true;
}

bool novatek_parse_block(ByteView v, NovatekRecord* out, const char** error)
{
    *out = NovatekRecord{};
    // *out was reset above, so a failure leaves an empty record rather than values from an earlier
    // block.
    if (v.size < kMinBlock) {
        *error = "block shorter than a GPS record";
        return false;
    }
    if (!bv_equals(v, 4, "freeGPS ", 8)) {
        *error = "block does not start with freeGPS";
        return false;
    }
    return freegps_decode_indexed(v, out, error);
}

bool novatek_read_one(const GpsFile* file, const NovatekBlock& b, NovatekRecord* rec,
                      GpsTrack* issues)
{
    std::vector<uint8_t> buf;
    // Blocks can be far larger than their record: one of 40000 bytes costs a read of 512, one of
    // 300 is read whole.
    const size_t want = static_cast<size_t>(b.size < int64_t(kReadBlock) ? b.size : kReadBlock);
    if (!gps_file_read(file, b.offset, want, &buf) || buf.size() < want) {
        gps_issue_add(issues, b.offset, "GPS block cut off by the end of the file");
        return false;
    }
    // 1B records hold text: read on when the block has more.
    if (novatek_is_1b(ByteView{buf.data(), buf.size()}) && b.size > int64_t(want)) {
        // Starts again at the block's offset, not where the first read ended, because the decoder
        // needs the header in front of the text. A 6000-byte block is read whole, a 20000-byte one
        // up to 8192.
        const size_t more = size_t(b.size < int64_t(kReadText) ? b.size : kReadText);
        if (!gps_file_read(file, b.offset, more, &buf) || buf.size() < more) {
            gps_issue_add(issues, b.offset, "GPS block cut off by the end of the file");
            return false;
        }
    }
    const char* error = nullptr;
    if (!novatek_parse_block(ByteView{buf.data(), buf.size()}, rec, &error)) {
        gps_issue_add(issues, b.offset, error);
        return false;
    }
    // A void record that comes with a message is reported but still returns true; one without a
    // message passes silently.
    if (!rec->valid && error)
        gps_issue_add(issues, b.offset, error);
    return true;
}

// True means the index box exists, even if it yields no blocks, so callers must look at *blocks as
// well.
bool novatek_read_index(const GpsFile* file, std::vector<NovatekBlock>* blocks, GpsTrack* issues)
{
    Mp4Box moov, gps;
    if (!mp4_box_find(file, 0, file->size, mp4_fourcc("moov"), &moov))
        return false;
    if (!mp4_box_find(file, moov.offset + moov.header, moov.offset + moov.size, mp4_fourcc("gps "),
                      &gps))
        return false;
    if (gps.truncated)
        gps_issue_add(issues, gps.offset, "'gps ' box runs past its parent");
    const int64_t payload = gps.size - gps.header;
    if (payload < 8) {
        gps_issue_add(issues, gps.offset, "'gps ' box too short for its count");
        return true;
    }
    std::vector<uint8_t> head;
    if (!gps_file_read(file, gps.offset + gps.header, 8, &head) || head.size() < 8)
        return true;
    uint32_t count = 0;
    bv_u32be(ByteView{head.data(), head.size()}, 4, &count);
    // The first 8 payload bytes hold the count at byte 4, and each entry takes 8 more. A 48-byte
    // payload has room for 5, so a count of 7 is cut to 5 before it sizes the read below.
    uint64_t fit = static_cast<uint64_t>(payload - 8) / 8;
    if (count > fit) {
        gps_issue_add(issues, gps.offset,
                      "'gps ' box lists " + std::to_string(count) + " blocks but has room for " +
                          std::to_string(fit));
        count = static_cast<uint32_t>(fit);
    }
    if (count > kMaxIndex) {
        gps_issue_add(issues, gps.offset, "'gps ' box lists too many blocks");
        count = kMaxIndex;
    }
    std::vector<uint8_t> list;
    // The result is not tested here: the loop stops at the first entry missing from a short list
    // and keeps those before it.
    gps_file_read(file, gps.offset + gps.header + 8, size_t(count) * 8, &list);
    ByteView v{list.data(), list.size()};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t off, size;
        if (!bv_u32be(v, size_t(i) * 8, &off) || !bv_u32be(v, size_t(i) * 8 + 4, &size))
            break;
        // Skipped entries still use up their number: if entry 1 of 0 to 2 is empty, the blocks
        // keep indexes 0 and 2, and the last still falls at second 2.
        if (off == 0 || size == 0)
            continue; // no block for that second
        const int64_t entry = gps.offset + gps.header + 8 + int64_t(i) * 8;
        // Widened to 64 bits first, as the sum of two 32-bit values could wrap and appear to fit.
        if (int64_t(off) + int64_t(size) > file->size) {
            gps_issue_add(issues, entry,
                          "GPS block at " + std::to_string(off) + " outside the file");
            continue;
        }
        if (size < kMinBlock) {
            gps_issue_add(issues, entry, "GPS block size " + std::to_string(size) + " too small");
            continue;
        }
        blocks->push_back(NovatekBlock{off, size, i});
    }
    return true;
}

void novatek_scan_mdat(const GpsFile* file, std::vector<NovatekBlock>* blocks)
{
    std::string error;
    int64_t off = 0;
    int64_t scanned = 0;
    constexpr size_t kChunk = 1 << 20;
    std::vector<uint8_t> buf;
    for (int boxes = 0; boxes < 100000 && off < file->size; ++boxes) {
        Mp4Box box;
        if (!mp4_box_read(file, off, file->size, &box, &error))
            return;
        if (box.type == mp4_fourcc("mdat")) {
            int64_t pos = box.offset + box.header;
            const int64_t end = box.offset + box.size;
            while (pos + 12 <= end) {
                // `scanned` runs across all mdat boxes, so the limit holds for the file, not per
                // box.
                if (blocks->empty() && scanned >= kScanGiveUp)
                    return;
                if (blocks->size() >= kMaxIndex)
                    return;
                const size_t want = size_t(std::min<int64_t>(int64_t(kChunk), end - pos));
                if (!gps_file_read(file, pos, want, &buf) || buf.size() < 12)
                    return;
                scanned += int64_t(buf.size());
                // Pattern: \0 x x \0 "freeGPS ", i.e. a block's box header.
                size_t i = 0;
                size_t skip_to = 0;
                while (i + 12 <= buf.size()) {
                    // The name starts 4 bytes into a block, so the search begins at i + 4 and
                    // steps back: an 'f' at 104 puts the header at 100. h therefore never falls
                    // before i.
                    const void* hit = std::memchr(buf.data() + i + 4, 'f', buf.size() - i - 4);
                    if (!hit)
                        break;
                    size_t h = size_t(static_cast<const uint8_t*>(hit) - buf.data()) - 4;
                    if (h + 12 > buf.size())
                        break;
                    // Zero in the first and last size byte means a block below 16 MB whose size is
                    // a multiple of 256, such as 0x00004000. This weeds out the name turning up by
                    // chance in video data.
                    if (std::memcmp(buf.data() + h + 4, "freeGPS ", 8) == 0 && buf[h] == 0 &&
                        buf[h + 3] == 0) {
                        uint32_t size = 0;
                        bv_u32be(ByteView{buf.data(), buf.size()}, h, &size);
                        const int64_t at = pos + int64_t(h);
                        if (size >= kMinBlock && at + int64_t(size) <= end) {
                            blocks->push_back(
                                NovatekBlock{at, size, static_cast<int64_t>(blocks->size())});
                            // Jumps over the whole block so that its contents are not searched.
                            // The target may lie beyond the buffer, which ends the loop and leaves
                            // skip_to to set the next read.
                            skip_to = h + size;
                            i = skip_to;
                            continue;
                        }
                    }
                    i = h + 1;
                }
                // Overlap so a header straddling two reads is still seen.
                int64_t next = pos + int64_t(buf.size()) - 11;
                // The overlap is one byte less than the 12 needed for a match, so no header is
                // found twice. If the last block reaches further, reading resumes at its end: h =
                // 1040000 and size 16384 give pos + 1056384. The 12-byte minimum above keeps this
                // subtraction from wrapping.
                if (skip_to > buf.size() - 11)
                    next = pos + int64_t(skip_to);
                if (next <= pos)
                    next = pos + 1;
                pos = next;
            }
        }
        off += box.size;
    }
}

namespace
{
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    std::vector<NovatekBlock> blocks;
    const VideoClock& clock = *in.clock;
    // Prefers the video sample stored after the block. Failing that, the index counts as seconds:
    // block 3 lies 3000000 us after the first picture.
    auto block_time = [&](const NovatekBlock& b) {
        int64_t t;
        if (video_clock_time_after(clock, b.offset, &t))
            return t;
        return gps_add_sat(clock.first_us, b.index * 1000000);
    };
    // The file's index of blocks, else the blocks a scan of mdat finds.
    if (novatek_read_index(in.file, &blocks, found) && !blocks.empty()) {
        novatek_read_blocks(in.file, blocks, block_time, found);
    } else {
        novatek_scan_mdat(in.file, &blocks);
        freegps_read_scanned(in.file, blocks, block_time, found);
    }
    return !found->fixes.empty();
}
} // namespace

// read_source is local to this file, so other code reaches it through this entry.
extern const GpsSource gps_source_novatek = {"novatek", gps_source_has_boxes, read_source};
