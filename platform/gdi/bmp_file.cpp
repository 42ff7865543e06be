/*
 * Turns the bytes of a BMP file into top-down COLORREF pixels. bmp_read_file gathers the whole
 * file in memory and hands it to bmp_decode, which checks the header, the palette and the extent
 * of the pixel data before the pixel loop reads any of them. The image is built in a local and
 * moved to the caller at the end, so a failed decode leaves *out as it was. Failures go through
 * fail, which accepts a null error pointer.
 */
#include "platform/gdi/bmp_file.h"

#include <cstdio>
#include <memory>

namespace
{

constexpr int kMaxSide = 32768;

// Assembling the value from single bytes works at any alignment and on any host byte order: 36 00
// 00 00 in hex gives 54.
uint32_t read_u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t read_u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int fail(std::string* error, const char* what)
{
    if (error)
        *error = what;
    return -1;
}

} // namespace

int bmp_decode(const uint8_t* data, size_t size, BmpImage* out, std::string* error)
{
    // These 54 bytes cover the fixed fields read below, the last of which ends at info + 36. The
    // check also keeps size - 14 from wrapping.
    if (size < 14 + 40)
        return fail(error, "file too short for a BMP header");
    if (data[0] != 'B' || data[1] != 'M')
        return fail(error, "not a BMP file (no BM signature)");
    const uint32_t pixel_offset = read_u32(data + 10);
    const uint8_t* info = data + 14;
    const uint32_t info_size = read_u32(info);
    if (info_size < 40 || info_size > size - 14)
        return fail(error, "unsupported or truncated BMP info header");
    const int32_t width = static_cast<int32_t>(read_u32(info + 4));
    const int32_t raw_height = static_cast<int32_t>(read_u32(info + 8));
    const uint16_t planes = read_u16(info + 12);
    const uint16_t bpp = read_u16(info + 14);
    const uint32_t compression = read_u32(info + 16);
    uint32_t colours_used = read_u32(info + 32);

    if (planes != 1)
        return fail(error, "BMP plane count is not 1");
    // BI_RGB, or BI_BITFIELDS for 32 bits with the usual masks (checked below).
    if (compression != 0 && !(compression == 3 && bpp == 32))
        return fail(error, "compressed BMP files are not supported");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return fail(error, "unsupported BMP bit depth");
    // Negating INT32_MIN would overflow, so it is refused before the sign is removed.
    if (raw_height == INT32_MIN)
        return fail(error, "BMP height out of range");
    const bool top_down = raw_height < 0;
    const int32_t height = top_down ? -raw_height : raw_height;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return fail(error, "BMP size out of range");

    if (compression == 3) {
        // The three masks take up bytes 40 to 51 of the info header. The accepted values describe
        // blue, green, red byte order, so such files share the plain 32-bit path below.
        if (info_size < 52)
            return fail(error, "BMP bit-field masks missing");
        if (read_u32(info + 40) != 0x00FF0000 || read_u32(info + 44) != 0x0000FF00 ||
            read_u32(info + 48) != 0x000000FF)
            return fail(error, "unsupported BMP bit-field masks");
    }

    // Palette for the indexed depths: 4-byte entries blue, green, red, unused.
    std::vector<COLORREF> palette;
    if (bpp <= 8) {
        const uint32_t max_colours = 1u << bpp;
        // Zero stands for a full palette, 16 entries at 4 bits; a larger count is cut to what an
        // index can reach.
        if (colours_used == 0 || colours_used > max_colours)
            colours_used = max_colours;
        const uint64_t palette_start = 14ull + info_size;
        if (palette_start + 4ull * colours_used > size)
            return fail(error, "truncated BMP palette");
        for (uint32_t i = 0; i < colours_used; ++i) {
            const uint8_t* e = data + palette_start + 4ull * i;
            palette.push_back(RGB(e[2], e[1], e[0]));
        }
    }

    // File rows are padded to 32 bits: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    const uint64_t row_bytes = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap; the product is formed in 64
    // bits.
    if (pixel_offset > size || row_bytes * static_cast<uint64_t>(height) > size - pixel_offset)
        return fail(error, "truncated BMP pixel data");

    BmpImage img;
    img.monochrome = bpp == 1;
    img.width = width;
    img.height = height;
    img.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up files store the last row first: with height 3, output row 0 comes from file
        // row 2.
        const int32_t file_row = top_down ? y : height - 1 - y;
        const uint8_t* row = data + pixel_offset + row_bytes * file_row;
        COLORREF* dst = img.pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            COLORREF c = 0;
            if (bpp >= 24) {
                const uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
                c = RGB(p[2], p[1], p[0]);
            } else if (bpp == 1) {
                // Monochrome pixels are black or white by bit value, whatever
                // the palette says, as for a monochrome bitmap in memory.
                c = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0x000000;
            } else {
                const uint32_t bit = static_cast<uint32_t>(x) * bpp;
                // The leftmost pixel sits in the high bits: at 4 bits, x = 3 starts at bit 12, so
                // byte 1 with shift 0, its low half.
                const uint32_t shift = 8 - bpp - (bit % 8);
                const uint32_t index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                // A file may declare fewer colours than its depth can index, so the index is
                // checked at each pixel.
                if (index >= palette.size())
                    return fail(error, "BMP pixel refers past the palette");
                c = palette[index];
            }
            dst[x] = c;
        }
    }
    *out = std::move(img);
    return 0;
}

int bmp_read_file(const std::string& path, BmpImage* out, std::string* error)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return fail(error, "cannot open the bitmap file");
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        data.insert(data.end(), buf, buf + n);
        // The cap is tested after each append, so the buffer passes 1 GiB by at most one block
        // before the read stops.
        if (data.size() > (size_t{1} << 30))
            return fail(error, "bitmap file too large");
    }
    // A zero count from fread means either end of file or an error; this tells them apart.
    if (std::ferror(f.get()))
        return fail(error, "cannot read the bitmap file");
    return bmp_decode(data.data(), data.size(), out, error);
}
