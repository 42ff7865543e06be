"""freeGPS block variants for tools/gps_fixtures.py: each function returns
the bytes of one block (box header included) holding second t of the known
drive, mirrored into other hemispheres by `sign` = (lat factor, lon factor).
The byte layouts are those gps/freegps_records.h describes; where a variant
has an accelerometer, it holds the known G-sensor signal at t."""
import random
import struct

import gps_fixture_drive as g


def _pos(t, sign):
    lat, lon = g.at(t)
    return lat * sign[0], lon * sign[1]


def _head(size, b=None):
    b = bytearray(size) if b is None else b
    struct.pack_into('>I4s4s', b, 0, size, b'free', b'GPS ')
    return b


def _ns(lat):
    return b'S' if lat < 0 else b'N'


def _ew(lon):
    return b'W' if lon < 0 else b'E'


def encrypted_ascii(t, sign=(-1, 1), size=0x200):
    """ASCII text XOR 0xAA from 0x12; speed as 8 digits of km/h."""
    b = _head(size)
    struct.pack_into('<I', b, 0x0C, 0x105)
    b[0x10:0x12] = b'\x01\x03'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, _, _ = g.motion(t)
    p = bytearray(0x101)
    p[0:8] = b'\0\0XKZD\xfe\xfe'
    p[8:22] = b'%04d%02d%02d%02d%02d%02d' % (y, mo, d, h, mi, s)
    p[22] = 0x0C
    p[23:38] = b'5567GP         '
    p[38:39] = _ns(lat)
    p[39:47] = b'%08d' % round(g.ddmm(lat) * 1e4)
    p[47:48] = _ew(lon)
    p[48:57] = b'%09d' % round(g.ddmm(lon) * 1e4)
    p[57:65] = b'%08d' % round(v * 3.6)
    p[65:77] = b''.join(b'%+04d' % round(a * 100) for a in g.accel_at(t))
    b[18:18 + len(p)] = bytes(c ^ 0xAA for c in p)
    return bytes(b)


def a119_local(t, size=256):
    """The A119-style record with the full year: the camera's local time."""
    b = bytearray(g.novatek_1c(t, size))
    y, mo, d, h, mi, s = g.utc_parts(t)
    struct.pack_into('<I', b, 0x1C, y)
    return bytes(b)


def akaso(t, sign=(-1, -1), size=256):
    b = _head(size)
    b[0x10:0x14] = b'x.xx'
    b[0x20:0x25] = b'00000'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    struct.pack_into('<3I', b, 0x30, h, mi, s)
    struct.pack_into('<If4sf4sffI', b, 0x3C, ord('A'), g.ddmm(lat), _ns(lat) + b'\0\0\0', g.ddmm(lon),
                     _ew(lon) + b'\0\0\0', v * 3.6, hdg - 180.0, y)
    struct.pack_into('<2I', b, 0x5C, mo, d)
    return bytes(b)


def plus16(t, sign=(1, 1), size=256):
    b = _head(size)
    b[0x10:0x18] = b'ZXSBNXYS'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    body = 'GPRMC,%02d%02d%02d.000,A,%09.4f,%s,%010.4f,%s,%.2f,%.1f,%02d%02d%02d,,,A' % (
        h, mi, s, g.ddmm(lat), _ns(lat).decode(), g.ddmm(lon), _ew(lon).decode(), v / g.KNOT, hdg, d, mo, y % 100)
    text = ('$%s*%s' % (body, g.nmea_cs(body))).encode()
    assert len(text) <= 80
    b[60:60 + len(text)] = bytes(c + 16 for c in text)
    b[60 + len(text):140] = b'\x10' * (80 - len(text))
    return bytes(b)


def f7n(t, sign=(-1, -1), size=0x200):
    """Coordinates as plain f64 degrees (the cameras that scramble them give
    values outside the globe)."""
    b = _head(size)
    struct.pack_into('<I', b, 0x10, 10)
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    struct.pack_into('<6I', b, 0x30, h, mi, s, y - 2000, mo, d)
    b[0x48:0x4B] = b'A' + _ns(lat) + _ew(lon)
    struct.pack_into('<2d2f', b, 0x50, lat, lon, v * 3.6, hdg - 180.0)
    return bytes(b)


def s1(t, sign=(-1, 1), size=256):
    b = _head(size)
    struct.pack_into('<I', b, 0x0C, 0x78)
    b[0x30:0x3A] = b'cameraname'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, alt = g.motion(t)
    b[0x40:0x43] = b'A' + _ns(lat) + _ew(lon)
    struct.pack_into('<6I5f', b, 0x44, y - 2000, mo, d, h, mi, s, g.ddmm(lon), g.ddmm(lat), v / g.KNOT, hdg, alt)
    struct.pack_into('<3i', b, 0x70, *(round(a * 1000) for a in g.accel_at(t)))
    return bytes(b)


# ------------------------------------------------------------ index-less types

def type2(t, sign=(1, 1), size=0x8000):
    b = _head(size)
    b[0x10:0x1B] = b'20130815.01'
    b[0x20:0x30] = b'Jun 10 2017, 14:'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    struct.pack_into('<3II', b, 0x30, h, mi, s, ord('A'))
    struct.pack_into('<d4s4sd4s4sdd3I', b, 0x40, g.ddmm(lat), _ns(lat) + b'\0\0\0', b'\0' * 4, g.ddmm(lon),
                     _ew(lon) + b'\0\0\0', b'\0' * 4, v / g.KNOT, hdg, y - 2000, mo, d)
    struct.pack_into('<3i', b, 0x7C, *(round(a * 1000) for a in g.accel_at(t)))
    return bytes(b)


def type3b(t, sign=(-1, 1), size=0x8000):
    b = _head(size)
    b[0x10:0x1F] = b'IQS_A7_20150417'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, _, alt = g.motion(t)
    struct.pack_into('<6I', b, 0x30, h, mi, s, y - 2000, mo, d)
    b[0x48:0x4B] = b'A' + _ns(lat) + _ew(lon)
    struct.pack_into('<3if', b, 0x4C, round(abs(lat) * 1e7), round(abs(lon) * 1e7), round(v * 100), alt * 1000)
    return bytes(b)


RING = 8   # records in the ring-buffer fixture's buffer


def _atc_record(t, sign, rng):
    plain = bytearray(52)
    if t is None:
        plain[0x2E] = 13        # an empty slot: a month no date has
    else:
        lat, lon = _pos(t, sign)
        y, mo, d, h, mi, s = g.utc_parts(t)
        v, hdg, alt = g.motion(t)
        plain[0] = 1
        plain[0x0C] = 2
        plain[0x0D:0x10] = bytes(((h - 1) & 0xff, mi, s))
        struct.pack_into('<i', plain, 0x10, round(lat * 1e7))
        struct.pack_into('<i', plain, 0x18, round(lon * 1e7))
        struct.pack_into('<ih', plain, 0x20, round(v * 100), round((hdg if hdg <= 180 else hdg - 360) * 100))
        struct.pack_into('<iHBB', plain, 0x28, round(alt * 1000), y, mo, d)
    plain[0x15:0x18] = b'ATC'
    plain[0x1D:0x20] = b'001'
    k1, k2 = rng.randrange(1, 256), rng.randrange(1, 256)
    c = bytearray(plain)
    for i in list(range(0, 0x15)) + list(range(0x18, 0x1C)):
        c[i] ^= k1
    for i in [0x1C] + list(range(0x20, 0x33)):
        c[i] ^= k2
    return bytes(c)


def atc_ring(t, sign=(1, 1), size=0x8000):
    """The ring buffer as stored at second t: slot k holds the newest second
    s <= t with s % RING == k (void seconds leave their slot empty)."""
    rng = random.Random(t)
    b = _head(size)
    b[0x10:0x1C] = b'IQS20130306B'
    b[0x20:0x30] = b'May 15 2015, 19:'
    for k in range(RING):
        s = t - ((t - k) % RING)
        rec = _atc_record(s if s >= 0 and s not in g.VOID else None, sign, rng)
        b[0x30 + 52 * k:0x30 + 52 * (k + 1)] = rec
    return bytes(b)


def binary_512g(t, sign=(1, -1), size=0x8000):
    """Big-endian binary records from 0x30 (one per block)."""
    b = _head(size)
    b[0x10:0x14] = b'x.xx'
    b[0x20:0x25] = b'00000'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    struct.pack_into('>2sHhH4BHBiiB', b, 0x30, b'$S', round(v * 100), round((hdg if hdg <= 180 else hdg - 360) * 100),
                     y, mo, d, h, mi, s * 10, 2, round(lat * 1e7), round(lon * 1e7), 16)
    return bytes(b)


def type2_floats(t, sign=(-1, -1), size=0x8000):
    """'A' u32 at 0x3C, f32 ddmm at 0x40/0x48 with the letters after each."""
    b = _head(size)
    b[0x10:0x19] = b'20130325A'
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    struct.pack_into('<3II', b, 0x30, h, mi, s, ord('A'))
    struct.pack_into('<f4sf4sff3I', b, 0x40, g.ddmm(lat), _ns(lat) + b'\0\0\0', g.ddmm(lon), _ew(lon) + b'\0\0\0',
                     v * 3.6, hdg, y - 2000, mo, d)
    struct.pack_into('<3i', b, 0x64, *(round(a * 1000) for a in g.accel_at(t)))
    return bytes(b)


def innovv(t, sign=(1, -1), size=0x8000):
    """32-byte records "A", N|S, E|W, NUL, f32 ddmm lat, lon, knots, course."""
    b = _head(size)
    lat, lon = _pos(t, sign)
    v, hdg, _ = g.motion(t)
    b[16:20] = b'A' + _ns(lat) + _ew(lon) + b'\0'
    struct.pack_into('<4f3i', b, 20, g.ddmm(lat), g.ddmm(lon), v / g.KNOT, hdg, 1, -2, 3)
    return bytes(b)


def doubles_0x20(t, sign=(-1, 1), size=0x8000):
    """u32 h, m, s at 0x10, 'A' at 0x1C, f64 ddmm at 0x20/0x30 with the letters
    at 0x28/0x38, f64 knots and course, u32 date at 0x50."""
    b = _head(size)
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    struct.pack_into('<3II', b, 0x10, h, mi, s, ord('A'))
    struct.pack_into('<d4s4sd4s4sdd3I', b, 0x20, g.ddmm(lat), _ns(lat) + b'\0\0\0', b'\0' * 4, g.ddmm(lon),
                     _ew(lon) + b'\0\0\0', b'\0' * 4, v / g.KNOT, hdg, y - 2000, mo, d)
    struct.pack_into('<3i', b, 0x5C, *(round(a * 1000) for a in g.accel_at(t)))
    return bytes(b)
