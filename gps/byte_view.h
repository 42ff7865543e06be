// Bounds-checked reads from a byte range. Every getter returns false (and
// leaves the output alone) instead of reading past the end.
// Pure inline functions; the view does not own its bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteView {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

inline bool bv_has(ByteView v, size_t off, size_t len)
{
    // Subtracting instead of adding off + len avoids a wrap-around for huge values; the first test
    // keeps the subtraction from going below zero. With size 10, off 8 and len 4, 4 <= 2 fails.
    return off <= v.size && len <= v.size - off;
}

inline bool bv_u8(ByteView v, size_t off, uint8_t* out)
{
    if (!bv_has(v, off, 1))
        return false;
    *out = v.data[off];
    return true;
}

inline bool bv_u16be(ByteView v, size_t off, uint16_t* out)
{
    if (!bv_has(v, off, 2))
        return false;
    *out = static_cast<uint16_t>(v.data[off] << 8 | v.data[off + 1]);
    return true;
}

inline bool bv_u32be(ByteView v, size_t off, uint32_t* out)
{
    if (!bv_has(v, off, 4))
        return false;
    // Each byte is widened to uint32_t before the shift, as a byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    const uint8_t* p = v.data + off;
    *out = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    return true;
}

inline bool bv_u64be(ByteView v, size_t off, uint64_t* out)
{
    // Read into locals so that *out stays unchanged when only the first half is there. off + 4 is
    // computed only after the first read has succeeded, so it cannot wrap.
    uint32_t hi, lo;
    if (!bv_u32be(v, off, &hi) || !bv_u32be(v, off + 4, &lo))
        return false;
    *out = uint64_t(hi) << 32 | lo;
    return true;
}

inline bool bv_u32le(ByteView v, size_t off, uint32_t* out)
{
    if (!bv_has(v, off, 4))
        return false;
    // The first byte is the lowest: 01 00 00 00 gives 1 on a host of either byte order.
    const uint8_t* p = v.data + off;
    *out = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
    return true;
}

inline bool bv_f32le(ByteView v, size_t off, float* out)
{
    uint32_t u;
    if (!bv_u32le(v, off, &u))
        return false;
    // Copies the bit pattern; a conversion would turn the integer's value into a float, and a
    // pointer cast would break the aliasing rules.
    std::memcpy(out, &u, 4);
    return true;
}

inline bool bv_f64le(ByteView v, size_t off, double* out)
{
    // The low word comes first in the file, the reverse of bv_u64be.
    uint32_t lo, hi;
    if (!bv_u32le(v, off, &lo) || !bv_u32le(v, off + 4, &hi))
        return false;
    const uint64_t u = uint64_t(hi) << 32 | lo;
    std::memcpy(out, &u, 8);
    return true;
}

inline bool bv_equals(ByteView v, size_t off, const char* text, size_t len)
{
    // The bounds test runs first, so memcmp never reads past the view. A len of 0 matches at any
    // offset up to and including the end.
    return bv_has(v, off, len) && std::memcmp(v.data + off, text, len) == 0;
}
