/*
 * Reads box headers from the file and searches sibling boxes by stepping from one to the next. A
 * header that is accepted has a size of at least its own header and at most what its parent has
 * left. The search relies on both limits to move forward and stay in range.
 */
#include "mp4_box.h"

#include "byte_view.h"

#include <vector>

bool mp4_box_read(const GpsFile* file, int64_t offset, int64_t end, Mp4Box* box, std::string* error)
{
    if (end > file->size)
        end = file->size;
    if (offset < 0 || end - offset < 8) {
        *error = "no room for a box header";
        return false;
    }
    std::vector<uint8_t> head;
    // Sixteen bytes cover both header forms in one read; eight are enough for a small box at the
    // end of the file.
    if (!gps_file_read(file, offset, 16, &head) || head.size() < 8) {
        *error = "cannot read box header";
        return false;
    }
    ByteView v{head.data(), head.size()};
    uint32_t size32 = 0;
    bv_u32be(v, 0, &size32);
    bv_u32be(v, 4, &box->type);
    box->offset = offset;
    box->header = 8;
    box->truncated = false;
    uint64_t size = size32;
    if (size32 == 1) {
        if (!bv_u64be(v, 8, &size) || end - offset < 16) {
            *error = "64-bit box size cut off";
            return false;
        }
        box->header = 16;
    } else if (size32 == 0) {
        size = static_cast<uint64_t>(end - offset); // runs to the end
    }
    // Also keeps walks moving: a size of 0 to 7 added to the offset could loop or land inside this
    // header.
    if (size < static_cast<uint64_t>(box->header)) {
        *error = "box size " + std::to_string(size) + " smaller than its header";
        return false;
    }
    // With 100 bytes left, a stated size of 500 becomes 100 and the box is marked truncated, not
    // refused.
    if (size > static_cast<uint64_t>(end - offset)) {
        box->truncated = true;
        size = static_cast<uint64_t>(end - offset);
    }
    box->size = static_cast<int64_t>(size);
    return true;
}

bool mp4_box_find(const GpsFile* file, int64_t begin, int64_t end, uint32_t type, Mp4Box* box)
{
    std::string error;
    int64_t off = begin;
    for (int i = 0; i < 100000 && off < end; ++i) {
        Mp4Box b;
        if (!mp4_box_read(file, off, end, &b, &error))
            return false;
        // *box is written only on a match, which may itself be truncated.
        if (b.type == type) {
            *box = b;
            return true;
        }
        off += b.size;
    }
    return false;
}

std::string mp4_fourcc_text(uint32_t type)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((type >> shift) & 0xff);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}
