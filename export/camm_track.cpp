/*
 * Turns fixes and accelerometer readings into little-endian record bytes, and relabels the
 * metadata track of a finished MP4. The two record functions append to the caller's buffer through
 * the put_ helpers and touch no file. The relabelling walks the file's big-endian boxes down to
 * moov, loads that one box into memory, lets mark_track edit it through box_at and child, and
 * writes it back in place. The edits keep all lengths, so the box sizes and the sample offsets
 * stay valid.
 */
#include "camm_track.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{
// Low byte first: 0x0102 is appended as 02 01.
void put_u16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

void put_u32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(v >> (8 * i)));
}

void put_f64(std::vector<uint8_t>* out, double v)
{
    // Copying the bits into an integer avoids aliasing trouble, and the shifts give the same byte
    // order on any host.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        out->push_back(uint8_t(bits >> (8 * i)));
}

void put_f32(std::vector<uint8_t>* out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(out, bits);
}

uint32_t be32(const uint8_t* p)
{
    // Each shifted byte is widened first; a plain uint8_t would be promoted to int, and a shift by
    // 24 could run into its sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A box inside [begin, end) of `data`: its body's range and type.
struct Box {
    // Offsets from the start of the whole buffer, not from the parent box.
    size_t body = 0, end = 0;
    char type[5] = {0};
};

// The box at `pos` within `end`; false when its header or size does not fit.
bool box_at(const std::vector<uint8_t>& data, size_t pos, size_t end, Box* box)
{
    if (pos + 8 > end)
        return false;
    uint64_t size = be32(&data[pos]);
    size_t header = 8;
    // A size of 1 means the real size follows the type as 64 bits, which makes the header 16 bytes
    // long.
    if (size == 1) {
        if (pos + 16 > end)
            return false;
        size = uint64_t(be32(&data[pos + 8])) << 32 | be32(&data[pos + 12]);
        header = 16;
    } else if (size == 0) {
        // A size of 0 means the box runs to the end of the range around it.
        size = end - pos;
    }
    // A size below the header's would let a walk stand still or step back. Comparing with end -
    // pos, not adding to pos, keeps a huge size from overflowing.
    if (size < header || size > end - pos)
        return false;
    std::memcpy(box->type, &data[pos + 4], 4);
    box->body = pos + header;
    box->end = pos + size_t(size);
    return true;
}

// The first child of [begin, end) of type `type`.
bool child(const std::vector<uint8_t>& data, size_t begin, size_t end, const char* type, Box* out)
{
    for (size_t pos = begin; pos < end;) {
        Box b;
        // A box that does not fit ends the search, as nothing after it can be located; *out is
        // left as it was.
        if (!box_at(data, pos, end, &b))
            return false;
        if (!std::memcmp(b.type, type, 4)) {
            *out = b;
            return true;
        }
        pos = b.end;
    }
    return false;
}

// Renames what the track in `trak` needs; true when it was a 'gpmd' track.
bool mark_track(std::vector<uint8_t>* data, const Box& trak)
{
    Box mdia, minf, stbl, stsd, hdlr;
    if (!child(*data, trak.body, trak.end, "mdia", &mdia) ||
        !child(*data, mdia.body, mdia.end, "minf", &minf) ||
        !child(*data, minf.body, minf.end, "stbl", &stbl) ||
        !child(*data, stbl.body, stbl.end, "stsd", &stsd))
        return false;
    // stsd: version and flags, entry count, then the entries.
    Box entry;
    if (!box_at(*data, stsd.body + 8, stsd.end, &entry) || std::memcmp(entry.type, "gpmd", 4))
        return false;
    std::memcpy(&(*data)[entry.body - 4], "camm", 4);
    // hdlr: version and flags, pre-defined, handler type, 12 reserved, name.
    static const char kName[] = "camm data"; // as long as the muxer's own name
    // 4 + 4 + 4 + 12 bytes lie before the name.
    const size_t name = 24;
    // The new name overwrites the same nine letters. A handler that does not match is left alone,
    // and the track still counts as changed.
    if (child(*data, mdia.body, mdia.end, "hdlr", &hdlr) &&
        hdlr.end - hdlr.body >= name + sizeof kName - 1 &&
        !std::memcmp(&(*data)[hdlr.body + 8], "meta", 4) &&
        !std::memcmp(&(*data)[hdlr.body + name], "GoPro MET", sizeof kName - 1))
        std::memcpy(&(*data)[hdlr.body + name], kName, sizeof kName - 1);
    return true;
}

// The largest moov that is read into memory; a size field beyond it ends the search before
// anything is allocated.
constexpr uint64_t kMaxMoov = 256u << 20;
} // namespace

void export_camm_record(const GpsFix& fix, const GpsMotion& m, std::vector<uint8_t>* out)
{
    const double alt = m.has_altitude ? double(m.altitude_m) : 0.0;
    put_u16(out, 0);
    // Without UTC the record has no time of its own: 2 + 2 + 3 * 8 = 28 bytes. The one with UTC
    // takes 60.
    if (!fix.has_utc) {
        put_u16(out, 5);
        put_f64(out, fix.latitude);
        put_f64(out, fix.longitude);
        put_f64(out, alt);
        return;
    }
    put_u16(out, 6);
    put_f64(out, double(fix.utc_us) / 1e6);
    put_u32(out, 3);
    put_f64(out, fix.latitude);
    put_f64(out, fix.longitude);
    put_f32(out, float(alt));
    put_f32(out, 0); // horizontal accuracy: not known
    put_f32(out, 0); // vertical accuracy
    double ve = 0, vn = 0;
    // The course runs clockwise from north, so 10 m/s at 90 degrees gives 10 east and 0 north.
    // With no course the whole speed goes north, which keeps its magnitude.
    if (m.has_speed) {
        const double course = m.has_course ? double(m.course_deg) * M_PI / 180.0 : 0.0;
        ve = double(m.speed_mps) * std::sin(course);
        vn = double(m.speed_mps) * std::cos(course);
    }
    put_f32(out, float(ve));
    put_f32(out, float(vn));
    put_f32(out, 0); // up
    put_f32(out, 0); // speed accuracy
}

void export_camm_accel_record(const AccelSample& a, std::vector<uint8_t>* out)
{
    put_u16(out, 0);
    put_u16(out, 3);
    put_f32(out, float(double(a.x_g) * kStandardGravity));
    put_f32(out, float(double(a.y_g) * kStandardGravity));
    put_f32(out, float(double(a.z_g) * kStandardGravity));
}

int export_camm_mark_entry(const char* path)
{
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
    const int fd = ::open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    struct stat st;
    // Stands for each early exit below until moov has been parsed.
    int result = -EINVAL;
    // Top-level boxes: find moov by its header alone, then read just it.
    std::vector<uint8_t> head(16);
    uint64_t pos = 0;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const uint64_t file_size = uint64_t(st.st_size);
        while (pos + 8 <= file_size) {
            // The last box may be shorter than 16 bytes, so 8, an ordinary header, are enough.
            if (pread(fd, head.data(), 16, off_t(pos)) < 8)
                break;
            uint64_t size = be32(head.data());
            if (size == 1)
                size = uint64_t(be32(&head[8])) << 32 | be32(&head[12]);
            else if (size == 0)
                size = file_size - pos;
            if (size < 8 || size > file_size - pos)
                break;
            if (!std::memcmp(&head[4], "moov", 4)) {
                if (size > kMaxMoov)
                    break;
                std::vector<uint8_t> moov(static_cast<size_t>(size));
                // Read with its header, so an offset in the buffer plus pos is the place in the
                // file.
                if (pread(fd, moov.data(), moov.size(), off_t(pos)) != ssize_t(moov.size()))
                    break;
                Box top;
                if (!box_at(moov, 0, moov.size(), &top))
                    break;
                int changed = 0;
                for (size_t at = top.body; at < top.end;) {
                    Box b;
                    if (!box_at(moov, at, top.end, &b))
                        break;
                    if (!std::memcmp(b.type, "trak", 4) && mark_track(&moov, b))
                        ++changed;
                    at = b.end;
                }
                // With 0 tracks changed the file is not written.
                result = changed;
                if (changed > 0 &&
                    pwrite(fd, moov.data(), moov.size(), off_t(pos)) != ssize_t(moov.size()))
                    result = errno ? -errno : -EIO;
                break;
            }
            pos += size;
        }
    }
    // A failing close turns success into an error but does not replace an earlier one.
    if (::close(fd) != 0 && result >= 0)
        result = -errno;
    return result;
}
