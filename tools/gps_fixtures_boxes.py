"""Box layouts for tools/gps_fixtures.py: each function returns the bytes of
one top-level box (or trailer) holding the known drive at 1 Hz, mirrored
into other hemispheres by `sign` = (lat factor, lon factor). The layouts are
those the gps/ parsers describe in their headers."""
import math
import struct

import gps_fixture_drive as g


def _pos(t, sign):
    lat, lon = g.at(t)
    return lat * sign[0], lon * sign[1]


def _sddmm(v):
    return g.ddmm(v) * (-1 if v < 0 else 1)


def box(typ, payload):
    return struct.pack('>I4s', 8 + len(payload), typ) + payload


def gps0_plain(sign=(1, 1), seconds=g.DURATION):
    recs = b''
    for t in range(seconds):
        if t in g.VOID:
            recs += struct.pack('<dd', 99999.0, 99999.0) + b'\0' * 16   # no position
            continue
        lat, lon = _pos(t, sign)
        y, mo, d, h, mi, s = g.utc_parts(t)
        v, hdg, alt = g.motion(t)
        recs += struct.pack('<ddiH6BB3B', _sddmm(lat), _sddmm(lon), round(alt), round(v * 3.6),
                            y - 2000, mo, d, h, mi, s, int(hdg // 2), 1, 1, 0)
    return box(b'gps0', recs)


def enciphered_text_record(t, sign, size=311, void=False):
    """The enciphered text record: ASCII XOR 0xAA (see gps/encrypted_text.h);
    a void one has no hemisphere letters."""
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, _, alt = g.motion(t)
    p = bytearray(size)
    p[0:8] = b'\xaa\xaaXKZD\xfe\xfe'
    p[8:22] = b'%04d%02d%02d%02d%02d%02d' % (y, mo, d, h, mi, s)
    p[22:38] = b'\x0c011910160708593'
    p[38:47] = b'%s%02d%06d' % (b'S' if lat < 0 else b'N', int(abs(lat)), round((abs(lat) % 1) * 600000))
    p[47:57] = b'%s%03d%06d' % (b'W' if lon < 0 else b'E', int(abs(lon)), round((abs(lon) % 1) * 600000))
    p[57:62] = b'%+05d' % round(alt)
    p[62:65] = b'%03d' % round(v * 3.6)
    # Five accelerometer readings (1/100 g) over the record's second.
    p[65:125] = b''.join(b'%+04d' % round(a * 100) for k in range(5) for a in g.accel_at(t + k / 5))
    if void:
        p[38:39] = p[47:48] = b'-'
    return bytes(c ^ 0xAA for c in p)


def gps0_enciphered(sign=(-1, 1), seconds=g.DURATION):
    return box(b'gps0', b''.join(enciphered_text_record(t, sign, void=t in g.VOID) for t in range(seconds)))


def loci(lat, lon, alt):
    """3GPP location box: version/flags, language, place name, role, then
    16.16 fixed longitude, latitude and altitude, astronomical body, notes."""
    fx = lambda v: struct.pack('>i', round(v * 65536))
    payload = b'\0\0\0\0' + struct.pack('>H', 0x15c7) + b'Plaza\0' + b'\0' + fx(lon) + fx(lat) + fx(alt) + \
        b'earth\0' + b'\0'
    return box(b'loci', payload)


def insert_udta(src, dst, child):
    """Adds `child` to moov/udta (made when missing); moov must be last."""
    data = open(src, 'rb').read()
    tops = g.top_level(data)
    moov_t = next(t for t in tops if t[0] == b'moov')
    assert moov_t[1] + moov_t[2] == len(data), 'moov must be last'
    moov = g.parse_boxes(data, moov_t[1] + 8, moov_t[1] + moov_t[2])
    udta = next((b for b in moov if b[0] == b'udta'), None)
    if udta is None:
        udta = [b'udta', b'']
        moov.append(udta)
    udta[1] = bytes(udta[1]) + child
    with open(dst, 'wb') as f:
        f.write(data[:moov_t[1]])
        f.write(g.build([[b'moov', moov]]))


def kingslim_sample(t, sign=(1, -1), size=128):
    """The Kingslim-style 'gpmd' sample: the freeGPS record without a box header."""
    b = bytearray(size)
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    struct.pack_into('<6I', b, 0, h, mi, s, y, mo, d)
    b[0x18:0x1C] = (b'S' if lat < 0 else b'N').join([b'A', b'']) + (b'W' if lon < 0 else b'E') + b'1'
    struct.pack_into('<4f', b, 0x1C, g.ddmm(lat), g.ddmm(lon), v / g.KNOT, hdg)
    b[0x50:0x5B] = b'LIGOGPSINFO'
    struct.pack_into('<3f', b, 0x2C, *g.accel_at(t))
    return bytes(b)


def fmas_sample(t, sign=(-1, 1), size=256):
    b = bytearray(size)
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    b[0:8] = b'FMAS\0\0\0\0'
    b[0x48:0x54] = b'OFNIMMASSAMM'
    b[0x54] = 1
    struct.pack_into('<H6B', b, 0x60, y, mo, d, h, mi, s, 0)

    def dm(v):
        a = abs(v)
        deg = int(a)
        mins = (a - deg) * 60
        return deg, int(mins), round((mins - int(mins)) * 6000)
    lod, lom, lof = dm(lon)
    lad, lam, laf = dm(lat)
    b[0x78:0x7B] = b'A' + (b'W' if lon < 0 else b'E') + (b'S' if lat < 0 else b'N')
    struct.pack_into('<BBBHBBHHH', b, 0x7B, lod, lom, 0, lof, lad, lam, laf, round(v * 3600 / 1609.344), round(hdg))
    struct.pack_into('<3f', b, 0x6C, *g.accel_at(t))
    return bytes(b)


def rove_sample(t, sign=(1, 1), size=512):
    rec = enciphered_text_record(t, sign, 311, void=t in g.VOID)
    return rec + b'\0' * (size - len(rec))


ROADHAWK = '-I8XQWRVNZOYPUTA0B1C2SJ9K.L,M$D3E4F5G6H7'


def roadhawk_text(t, sign=(1, 1)):
    """The Roadhawk-style text: an accelerometer prefix and an RMC sentence,
    each character replaced by the one 43 + its place in ROADHAWK."""
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    a = g.accel_at(t)
    prefix = 'X%09.4fY%09.4fZ%09.4fG%09.4f' % (a + (math.sqrt(sum(x * x for x in a)),))
    plain = prefix + '$GPRMC,%02d%02d%02d,A,%09.4f,%s,%010.4f,%s,%.2f,%.2f,%02d%02d%02d,002.1,A' % (
        h, mi, s, g.ddmm(lat), 'S' if lat < 0 else 'N', g.ddmm(lon), 'W' if lon < 0 else 'E', v / g.KNOT, hdg,
        d, mo, y % 100)
    return ''.join(chr(43 + ROADHAWK.index(c)) for c in plain) + '*6F~'


def mini0806_text(t, sign=(1, 1)):
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, _, alt = g.motion(t)
    # The accelerometer in m/s².
    return 'A,%02d%02d%02d,%02d%02d%02d.000,%09.4f,%s,%010.4f,%s,%05.1f,%.1fM,%+06.2f,%+06.2f,%+06.2f;' % (
        (d, mo, y % 100, h, mi, s, g.ddmm(lat), 'S' if lat < 0 else 'N', g.ddmm(lon), 'W' if lon < 0 else 'E',
         v * 3.6, alt) + tuple(x * g.G for x in g.accel_at(t)))


def g_text(t, sign=(1, 1)):
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, _, _ = g.motion(t)
    return '$G:%04d-%02d-%02d %02d:%02d:%02d-%s%.6f-%s%.6f-S%d' % (
        y, mo, d, h, mi, s, 'S' if lat < 0 else 'N', abs(lat), 'W' if lon < 0 else 'E', abs(lon), round(v * 3.6))


def rmc_text(t, sign=(1, 1)):
    """An RMC sentence without its '$' among other text."""
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    return 'gsensori,4,512,-67,-12,100;GNRMC,%02d%02d%02d.00,A,%010.5f,%s,%011.5f,%s,%.3f,%.2f,%02d%02d%02d,,,A*52;CAR,0,0,0' % (
        h, mi, s, g.ddmm(lat), 'S' if lat < 0 else 'N', g.ddmm(lon), 'W' if lon < 0 else 'E', v / g.KNOT, hdg,
        d, mo, y % 100)


def drone_text(t, sign=(1, 1)):
    lat, lon = _pos(t, sign)
    v, _, alt = g.motion(t)
    return 'F/3.5, SS 1000, ISO 100, EV 0, GPS (%.6f, %.6f, 18), D 24.26m, H %.2fm, H.S %.2fm/s, V.S 0.00m/s' % (
        lon, lat, alt, v)


def kenwood_udta(sign=(1, -1), seconds=g.DURATION):
    """The Kenwood-style top-level 'udta': "VIDEO", 22 'U's, then records."""
    out = b'VIDEO' + b'U' * 22
    for t in range(seconds):
        lat, lon = _pos(t, sign)
        y, mo, d, h, mi, s = g.utc_parts(t)
        v, _, alt = g.motion(t)
        stamp = b'%04d%02d%02d%02d%02d%02d' % (y, mo, d, h, mi, s)
        out += b'\xfe\xfe' + stamp + b'.' + stamp + b'\x03'
        if t in g.VOID:
            out += b'V'   # no position that second
            continue
        out += b'%s%08d%s%09d' % (b'S' if lat < 0 else b'N', round(g.ddmm(lat) * 1e4), b'W' if lon < 0 else b'E',
                                  round(g.ddmm(lon) * 1e4))
        out += b'%+05d%03d' % (round(alt), round(v * 3.6))
        # Five accelerometer readings (1/1000 g) spread over the second.
        out += b''.join(b'%+d' % round(a * 1000) for k in range(5) for a in g.accel_at(t + k / 5))
    return box(b'udta', out)


def riff_trailer(sign=(-1, -1), seconds=g.DURATION):
    """The Auto-Vox-style RIFF chunks after the last box; the gps0 chunk
    carries 4 bytes more than its records."""
    recs = b''
    for t in range(seconds):
        if t in g.VOID:
            continue
        lat, lon = _pos(t, sign)
        y, mo, d, h, mi, s = g.utc_parts(t)
        v, hdg, _ = g.motion(t)
        recs += b'AITG' + struct.pack('<ddIH6B4BI', g.ddmm(lat), g.ddmm(lon), 0xffff, round(v / g.KNOT),
                                      y - 1900, mo, d, h, mi, s, int(hdg // 2), 2 if lat < 0 else 1,
                                      2 if lon < 0 else 1, 0x40, t * 1000)
    recs += b'\0' * 4
    return (b'gpsa' + struct.pack('<I', 8) + bytes.fromhex('0120000008030208') +
            b'gps0' + struct.pack('<I', len(recs)) + recs + b'gsea' + struct.pack('<I', 20) + b'\0' * 20)


def ttad(sign=(1, 1), seconds=g.DURATION):
    """moov/udta/TTMD/TTAD: a 76-byte head, then time codes, accelerometer
    and GPS records."""
    import calendar
    out = bytearray(76)
    for t in range(seconds):
        out += b'\xff' + struct.pack('<I', t * 1000)
        if t not in g.VOID:
            lat, lon = _pos(t, sign)
            v, hdg, alt = g.motion(t)
            unix = calendar.timegm(g.utc_parts(t)) + 0.999
            rec = struct.pack('<dIdddd4sd', unix, 3, v, alt, lat, lon, b'\0' * 4, hdg) + b'\0' * 36
            assert len(rec) == 92
            out += b'\x05' + rec
        for k in range(1, 10):   # time codes and accelerometer readings every 100 ms
            out += b'\xff' + struct.pack('<I', t * 1000 + k * 100)
            out += b'\x03' + struct.pack('<3i', *(round(a * 1000) for a in g.accel_at(t + k / 10)))
    return box(b'TTMD', box(b'TTAD', bytes(out)))


GARMIN_UUID = bytes.fromhex('9b630f8d637440ec8204bc5ff5091728')


def garmin_uuid(sign=(-1, 1), seconds=g.DURATION):
    import calendar
    out = GARMIN_UUID + b'\0' * 17
    for t in range(seconds):
        if t in g.VOID:
            continue
        lat, lon = _pos(t, sign)
        v, _, _ = g.motion(t)
        since1904 = calendar.timegm(g.utc_parts(t)) + (66 * 365 + 17) * 86400
        out += struct.pack('>IH6sii', since1904, round(v * 3600 / 1609.344), b'\0' * 6,
                           round(lat / 180 * 2 ** 31), round(lon / 180 * 2 ** 31))
    return box(b'uuid', out)


def insert_moov(src, dst, child):
    """Adds `child` at the end of moov; moov must be last."""
    data = open(src, 'rb').read()
    tops = g.top_level(data)
    moov_t = next(t for t in tops if t[0] == b'moov')
    assert moov_t[1] + moov_t[2] == len(data), 'moov must be last'
    body = data[moov_t[1] + 8:] + child
    with open(dst, 'wb') as f:
        f.write(data[:moov_t[1]])
        f.write(struct.pack('>I4s', 8 + len(body), b'moov') + body)


INSTA360_MAGIC = b'8db42d694ccc418790edff439fe026bf'


def insta360_trailer(sign=(1, -1), seconds=g.DURATION):
    """The Insta360-style trailer: records, each its data then its 6-byte
    header (u16 id, u32 length), the last header opening the 78-byte tail
    that ends with the magic."""
    import calendar
    gps = b''
    for t in range(seconds):
        lat, lon = _pos(t, sign)
        v, hdg, alt = g.motion(t)
        status = b'V' if t in g.VOID else b'A'
        gps += struct.pack('<IIHc', calendar.timegm(g.utc_parts(t)), 1000 * t, 0, status)
        gps += struct.pack('<d', abs(lat)) + (b'S' if lat < 0 else b'N')
        gps += struct.pack('<d', abs(lon)) + (b'W' if lon < 0 else b'E')
        gps += struct.pack('<3d', v, hdg, alt)
    # The accelerometer and gyroscope at 10 Hz: u64 ms (from the camera's own
    # origin), six u16 of (v * 1000 + 0x8000), the accelerometer first.
    imu = b''
    for k in range(seconds * 10):
        a = g.accel_at(k / 10)
        imu += struct.pack('<Q6H', 5000 + k * 100, *(round(x * 1000) + 0x8000 for x in a + (0.0, 0.0, 0.0)))
    records = [(0x101, b'\x0a\x05ABCDE'), (0x300, imu), (0x700, gps), (0x600, bytes(8 * 4))]
    out = b''
    for i, (rid, data) in enumerate(records):
        out += data
        if i + 1 < len(records):
            out += struct.pack('<HI', rid, len(data))
    last = records[-1]
    tail_len = len(out) + 78
    tail = struct.pack('<HI', last[0], len(last[1])) + b'\0' * 32 + struct.pack('<I', tail_len) + b'\0' * 4 + \
        INSTA360_MAGIC
    assert len(tail) == 78
    return out + tail


def udat_nmea(seconds=g.DURATION):
    """The top-level 'udat' GPS log: NMEA lines, then NULs."""
    text = ''.join(l + '\r\n' for t in range(seconds) for l in g.nmea_lines(t, t in g.VOID))
    return box(b'udat', text.encode() + b'\0' * 32)


def udat_bracketed(sign=(-1, 1), seconds=g.DURATION):
    """The bracketed 'udat' records (degrees and minutes x 1e4)."""
    out = b''
    for t in range(seconds):
        if t in g.VOID:
            out += b'000000000000[0][N][00000000][E][000000000][][][][C0]+000\r\n'
            continue
        lat, lon = _pos(t, sign)
        y, mo, d, h, mi, s = g.utc_parts(t)
        v, hdg, alt = g.motion(t)
        dm = lambda a, w: b'%0*d%06d' % (w, int(abs(a)), round((abs(a) % 1) * 600000))
        out += b'%02d%02d%02d%02d%02d%02d[1][%s][%s][%s][%s][%+05d][%03d][%05d][C000000]' % (
            y % 100, mo, d, h, mi, s, b'S' if lat < 0 else b'N', dm(lat, 2), b'W' if lon < 0 else b'E', dm(lon, 3),
            round(alt * 10), round(v * 3.6), round(hdg))
        # Five accelerometer readings (1/100 g) spread over the second.
        out += b''.join(b'%+04d' % round(a * 100) for k in range(5) for a in g.accel_at(t + k / 5)) + b'\r\n'
    return box(b'udat', out + b'\0' * 16)


def pndm_record(t, sign=(-1, -1)):
    """The binary PNDM text sample (no length word of its own)."""
    lat, lon = _pos(t, sign)
    v, _, _ = g.motion(t)
    return b'PNDM' + b'\0' * 4 + struct.pack('>HHii', round(v * 3600 / 1609.344), 0, round(lat / 180 * 2 ** 31),
                                             round(lon / 180 * 2 ** 31))


def shifted_text(t, sign=(1, 1), shift=7):
    """A NUL, "gsensor readings<TAB>$GPRMC,...*hh" with `shift` taken off each
    byte, a line feed."""
    lat, lon = _pos(t, sign)
    y, mo, d, h, mi, s = g.utc_parts(t)
    v, hdg, _ = g.motion(t)
    body = 'GPRMC,%02d%02d%02d.000,A,%09.4f,%s,%010.4f,%s,%06.2f,%06.2f,%02d%02d%02d,,,A' % (
        h, mi, s, g.ddmm(lat), 'S' if lat < 0 else 'N', g.ddmm(lon), 'W' if lon < 0 else 'E', v / g.KNOT, hdg,
        d, mo, y % 100)
    plain = ('+0.01 -0.02 +0.98\t$%s*%s' % (body, g.nmea_cs(body))).encode()
    return b'\0' + bytes((c - shift) & 0xff for c in plain) + b'\n'
