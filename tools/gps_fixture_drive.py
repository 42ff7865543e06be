"""The known drive of the GPS fixtures and what writing its layouts takes:
the track (positions, motion, UTC), the known G-sensor signal beside it, the
MP4 box tools, and the writers of the layouts that other layouts build on.
tools/gps_fixtures.py and its layout modules (gps_fixtures_accel,
gps_fixtures_boxes, gps_fixtures_freegps) import this module; it imports none
of them."""
import bisect
import math
import os
import shutil
import struct
import subprocess

DURATION = 180          # seconds of video and of track
FPS = 10
START_LAT, START_LON = -33.437200, -70.650600
START_UTC = (2024, 3, 9, 14, 30, 0)   # 2024-03-09T14:30:00Z
START_EPOCH = 1709994600               # the same, in seconds since 1970
VOID = {20, 21}
KNOT = 1852.0 / 3600.0   # m/s
SCAN_SECONDS = 30   # seconds with blocks in the index-less fixture

# (seconds, speed m/s at end, heading change in degrees over the leg)
LEGS = [
    (5, 0, 0),        # waiting at the start
    (10, 14, 0),      # pulling away east
    (25, 16, 0),
    (6, 8, 90),       # right turn to south
    (24, 17, 0),
    (8, 0, 0),        # traffic light
    (12, 0, 0),
    (10, 15, 0),
    (6, 9, -90),      # left turn back east
    (30, 19, 0),
    (8, 10, -45),     # bearing north-east
    (26, 18, 0),
    (10, 0, 0),       # parked
]


MOTION = []   # (speed m/s, heading degrees) beside each FINE entry


def known_track():
    """[(t, lat, lon)] at 10 Hz for t in 0..DURATION; MOTION gets the speed and heading."""
    fine = []           # 10 Hz integration
    lat, lon = START_LAT, START_LON
    heading, speed = 90.0, 0.0
    t = 0.0
    dt = 0.1
    for secs, v_end, turn in LEGS:
        steps = int(secs / dt)
        v0 = speed
        for k in range(steps):
            speed = v0 + (v_end - v0) * (k + 1) / steps
            heading += turn / steps
            fine.append((round(t, 1), lat, lon))
            MOTION.append((speed, heading % 360))
            d = speed * dt
            lat += d * math.cos(math.radians(heading)) / 111320.0
            lon += d * math.sin(math.radians(heading)) / (111320.0 * math.cos(math.radians(lat)))
            t += dt
    while len(fine) < DURATION * 10:
        fine.append((round(t, 1), lat, lon))
        MOTION.append((0.0, heading % 360))
        t += dt
    return fine


FINE = known_track()


def at(t):
    """Position at time t (seconds, multiple of 0.1)."""
    i = int(round(t * 10))
    return FINE[i][1], FINE[i][2]


def motion(t):
    """(speed m/s, heading degrees, altitude m) at time t."""
    i = int(round(t * 10))
    return MOTION[i][0], MOTION[i][1], 545.0 + 12.0 * math.sin(t / 15.0)


def utc_parts(t):
    y, mo, d, h, mi, s = START_UTC
    total = h * 3600 + mi * 60 + s + int(t)
    return y, mo, d, total // 3600, (total // 60) % 60, total % 60


def ddmm(v):
    a = abs(v)
    deg = int(a)
    return deg * 100 + (a - deg) * 60


def nmea_cs(body):
    c = 0
    for ch in body.encode():
        c ^= ch
    return '%02X' % c


def nmea_lines(t, void=False):
    y, mo, d, h, mi, s = utc_parts(t)
    hms = '%02d%02d%02d.000' % (h, mi, s)
    date = '%02d%02d%02d' % (d, mo, y % 100)
    if void:
        rmc = 'GPRMC,%s,V,,,,,,,%s,,,N' % (hms, date)
        gga = 'GPGGA,%s,,,,,0,00,99.9,,M,,M,,' % hms
    else:
        lat, lon = at(t)
        la = '%09.4f' % ddmm(lat)
        lo = '%010.4f' % ddmm(lon)
        ns = 'S' if lat < 0 else 'N'
        ew = 'W' if lon < 0 else 'E'
        v, hdg, alt = motion(t)
        rmc = 'GPRMC,%s,A,%s,%s,%s,%s,%.2f,%.1f,%s,,,A' % (hms, la, ns, lo, ew, v / KNOT, hdg, date)
        gga = 'GPGGA,%s,%s,%s,%s,%s,1,08,0.9,%.1f,M,46.9,M,,' % (hms, la, ns, lo, ew, alt)
    return ['$%s*%s' % (rmc, nmea_cs(rmc)), '$%s*%s' % (gga, nmea_cs(gga))]


def ffmpeg(*args):
    subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y'] + list(args), check=True)


# ---------------------------------------------------------------- mp4 boxes

CONTAINERS = {b'moov', b'trak', b'mdia', b'minf', b'stbl', b'edts', b'dinf'}


def parse_boxes(data, start=0, end=None):
    """[[type, payload-or-children]] for the boxes in data[start:end]."""
    end = len(data) if end is None else end
    out = []
    while start + 8 <= end:
        size, typ = struct.unpack('>I4s', data[start:start + 8])
        hdr = 8
        if size == 1:
            size = struct.unpack('>Q', data[start + 8:start + 16])[0]
            hdr = 16
        elif size == 0:
            size = end - start
        body = data[start + hdr:start + size]
        if typ in CONTAINERS:
            out.append([typ, parse_boxes(body)])
        else:
            out.append([typ, body])
        start += size
    return out


def build(boxes):
    out = bytearray()
    for typ, body in boxes:
        payload = build(body) if isinstance(body, list) else bytes(body)
        out += struct.pack('>I4s', len(payload) + 8, typ) + payload
    return bytes(out)


def find(boxes, *path):
    for typ, body in boxes:
        if typ == path[0]:
            return body if len(path) == 1 else find(body, *path[1:])
    return None


def top_level(data):
    """[(type, offset, size)] of the top-level boxes."""
    out = []
    pos = 0
    while pos + 8 <= len(data):
        size, typ = struct.unpack('>I4s', data[pos:pos + 8])
        out.append((typ, pos, size))
        pos += size
    return out


def video_stbl(moov):
    for typ, body in moov:
        if typ == b'trak':
            hdlr = find(body, b'mdia', b'hdlr')
            if hdlr is not None and hdlr[8:12] == b'vide':
                return find(body, b'mdia', b'minf', b'stbl')
    raise RuntimeError('no video track')


def sample_offsets(stbl):
    stsz = find(stbl, b'stsz')
    fixed, count = struct.unpack('>II', stsz[4:12])
    sizes = [fixed] * count if fixed else list(struct.unpack('>%dI' % count, stsz[12:12 + 4 * count]))
    stsc = find(stbl, b'stsc')
    n = struct.unpack('>I', stsc[4:8])[0]
    runs = [struct.unpack('>III', stsc[8 + 12 * i:20 + 12 * i]) for i in range(n)]
    stco = find(stbl, b'stco')
    nc = struct.unpack('>I', stco[4:8])[0]
    chunks = list(struct.unpack('>%dI' % nc, stco[8:8 + 4 * nc]))
    offsets = []
    s = 0
    for ci, base in enumerate(chunks):
        per = next(r[1] for r in reversed(runs) if r[0] <= ci + 1)
        off = base
        for _ in range(per):
            if s >= count:
                break
            offsets.append(off)
            off += sizes[s]
            s += 1
    return offsets, sizes


def set_box(boxes, typ, body):
    for b in boxes:
        if b[0] == typ:
            b[1] = body
            return


# ---------------------------------------------------------------- Novatek

def novatek_1j(t, void, size=256, doubles=False):
    b = bytearray(size)
    struct.pack_into('>I4s4s', b, 0, size, b'free', b'GPS ')
    struct.pack_into('<I', b, 0x0C, 0x4C)
    y, mo, d, h, mi, s = utc_parts(t)
    struct.pack_into('<6I', b, 0x30, h, mi, s, y - 2000, mo, d)
    lat, lon = at(t)
    b[0x48] = ord('V' if void else 'A')
    b[0x49] = ord('S' if lat < 0 else 'N')
    b[0x4A] = ord('W' if lon < 0 else 'E')
    v, hdg, alt = motion(t)
    struct.pack_into('<4f', b, 0x4C, ddmm(lat), ddmm(lon), v / KNOT, hdg)
    if doubles and not void:
        struct.pack_into('<d', b, 0x70, ddmm(lat))
        struct.pack_into('<d', b, 0x80, ddmm(lon))
        struct.pack_into('<d', b, 0xA0, alt)
    return bytes(b)


def novatek_1b(t, void, size=0x400):
    """Camera date as ASCII at 0x34, the accelerometer (1/256 g) at 0x44,
    then NMEA text."""
    b = bytearray(size)
    struct.pack_into('>I4s4sI', b, 0, size, b'free', b'GPS ', 0x140)
    y, mo, d, h, mi, s = utc_parts(t)
    b[0x34:0x42] = b'%04d%02d%02d%02d%02d%02d' % (y, mo, d, h, mi, s)
    struct.pack_into('<3i', b, 0x44, *(round(a * 256) for a in accel_at(t)))
    text = ''.join(l + '\r\n' for l in nmea_lines(t, void)).encode()
    b[0x50:0x50 + len(text)] = text
    return bytes(b)


def novatek_1c(t, size=256):
    b = bytearray(size)
    struct.pack_into('>I4s4s', b, 0, size, b'free', b'GPS ')
    y, mo, d, h, mi, s = utc_parts(t)
    struct.pack_into('<6I', b, 0x10, h, mi, s, y - 2000, mo, d)
    lat, lon = at(t)
    b[0x28] = ord('A')
    b[0x29] = ord('S' if lat < 0 else 'N')
    b[0x2A] = ord('W' if lon < 0 else 'E')
    v, hdg, _ = motion(t)
    struct.pack_into('<4f', b, 0x2C, ddmm(lat), ddmm(lon), v / KNOT, hdg)
    struct.pack_into('<3i', b, 0x3C, *(round(a * 256) for a in accel_at(t)))
    return bytes(b)


def gps_index_box(entries):
    body = struct.pack('>II', 0x101, len(entries))
    for off, size in entries:
        body += struct.pack('>II', off, size)
    return body


def insert_after_mvhd(moov, typ, body):
    i = next(k for k, b in enumerate(moov) if b[0] == b'mvhd')
    moov.insert(i + 1, [typ, body])


def novatek_appended(src, dst, blocks):
    """'gps ' after mvhd, blocks (None = no block that second) after moov."""
    data = open(src, 'rb').read()
    tops = top_level(data)
    moov_t = next(t for t in tops if t[0] == b'moov')
    assert moov_t[1] + moov_t[2] == len(data), 'moov must be last'
    moov = parse_boxes(data, moov_t[1] + 8, moov_t[1] + moov_t[2])
    n = len(blocks)
    new_moov_size = moov_t[2] + 16 + 8 * n
    pos = moov_t[1] + new_moov_size
    entries = []
    for blk in blocks:
        if blk is None:
            entries.append((0, 0))
        else:
            entries.append((pos, len(blk)))
            pos += len(blk)
    insert_after_mvhd(moov, b'gps ', gps_index_box(entries))
    moov_bytes = build([[b'moov', moov]])
    assert len(moov_bytes) == new_moov_size
    with open(dst, 'wb') as f:
        f.write(data[:moov_t[1]])
        f.write(moov_bytes)
        for blk in blocks:
            if blk is not None:
                f.write(blk)


def sample_times(trak):
    """Decode times of the samples in seconds (stts over the mdhd timescale)."""
    mdhd = find(trak, b'mdia', b'mdhd')
    scale = struct.unpack('>I', mdhd[12:16] if mdhd[0] == 0 else mdhd[20:24])[0]
    stts = find(trak, b'mdia', b'minf', b'stbl', b'stts')
    n = struct.unpack('>I', stts[4:8])[0]
    out, t = [], 0
    for i in range(n):
        count, delta = struct.unpack('>II', stts[8 + 8 * i:16 + 8 * i])
        for _ in range(count):
            out.append(t / scale)
            t += delta
    return out


def chunk_offsets(stbl):
    stco = find(stbl, b'stco')
    if stco is not None:
        n = struct.unpack('>I', stco[4:8])[0]
        return list(struct.unpack('>%dI' % n, stco[8:8 + 4 * n]))
    co64 = find(stbl, b'co64')
    n = struct.unpack('>I', co64[4:8])[0]
    return list(struct.unpack('>%dQ' % n, co64[8:8 + 8 * n]))


def set_chunk_offsets(stbl, offsets, use64):
    stbl[:] = [b for b in stbl if b[0] not in (b'stco', b'co64')]
    if use64:
        stbl.append([b'co64', struct.pack('>II', 0, len(offsets)) + struct.pack('>%dQ' % len(offsets), *offsets)])
    else:
        stbl.append([b'stco', struct.pack('>II', 0, len(offsets)) + struct.pack('>%dI' % len(offsets), *offsets)])


def novatek_interleaved(src, dst, block_for_second, with_index=True, chunk=1 << 22):
    """Blocks inside mdat, each right before the first picture (in file order)
    of its second; the video gets one sample per chunk so that its chunk
    table can say where each picture is, and every track's chunk offsets move
    past the inserted blocks. Streams the media data, so it also serves for
    the large benchmark file. Needs moov after mdat (no faststart)."""
    with open(src, 'rb') as f:
        f.seek(0, 2)
        total = f.tell()
        pos, tops = 0, []
        while pos + 8 <= total:
            f.seek(pos)
            size, typ = struct.unpack('>I4s', f.read(8))
            hdr = 8
            if size == 1:
                size = struct.unpack('>Q', f.read(8))[0]
                hdr = 16
            elif size == 0:
                size = total - pos
            tops.append((typ, pos, size, hdr))
            pos += size
        moov_t = next(t for t in tops if t[0] == b'moov')
        mdat_t = next(t for t in tops if t[0] == b'mdat')
        assert moov_t[1] > mdat_t[1], 'moov must follow mdat'
        f.seek(moov_t[1])
        moov_data = f.read(moov_t[2])
    moov = parse_boxes(moov_data, 8, len(moov_data))
    vtrak = next(body for typ, body in moov if typ == b'trak' and
                 find(body, b'mdia', b'hdlr')[8:12] == b'vide')
    stbl = find(vtrak, b'mdia', b'minf', b'stbl')
    offsets, sizes = sample_offsets(stbl)
    times = sample_times(vtrak)
    inserts = []   # (original offset, block bytes), in file order
    sec = 0
    for k, t in enumerate(times):
        while t >= sec - 1e-9 and sec <= times[-1]:
            blk = block_for_second(sec)
            if blk is not None:
                inserts.append((offsets[k], blk))
            sec += 1
    inserts.sort(key=lambda x: x[0])
    starts = [o for o, _ in inserts]
    cum = [0]
    for _, b in inserts:
        cum.append(cum[-1] + len(b))

    def moved(o):
        return o + cum[bisect.bisect_right(starts, o)]

    added = cum[-1]
    use64 = mdat_t[1] + mdat_t[2] + added >= 1 << 32
    set_box(stbl, b'stsc', struct.pack('>II', 0, 1) + struct.pack('>III', 1, 1, 1))
    set_chunk_offsets(stbl, [moved(o) for o in offsets], use64)
    for typ, body in moov:
        if typ == b'trak' and body is not vtrak:
            other = find(body, b'mdia', b'minf', b'stbl')
            set_chunk_offsets(other, [moved(o) for o in chunk_offsets(other)], use64)
    block_pos = [(o + cum[i], len(b)) for i, (o, b) in enumerate(inserts)]
    if with_index:
        insert_after_mvhd(moov, b'gps ', gps_index_box(block_pos))
    moov_bytes = build([[b'moov', moov]])
    new_size = mdat_t[2] + added
    assert mdat_t[3] == 16 or new_size < 1 << 32, 'mdat would need a 64-bit size'
    with open(src, 'rb') as f, open(dst, 'wb') as out:
        out.write(f.read(mdat_t[1]))                      # ftyp, free, ...
        if mdat_t[3] == 16:
            out.write(struct.pack('>I4sQ', 1, b'mdat', new_size))
        else:
            out.write(struct.pack('>I4s', new_size, b'mdat'))
        f.seek(mdat_t[1] + mdat_t[3])
        pos = mdat_t[1] + mdat_t[3]
        end = mdat_t[1] + mdat_t[2]
        for o, blk in inserts + [(end, None)]:
            while pos < o:
                n = min(chunk, o - pos)
                out.write(f.read(n))
                pos += n
            if blk is not None:
                out.write(blk)
        # Whatever sat between mdat and moov (e.g. 'free'), then the new moov.
        out.write(f.read(moov_t[1] - end))
        out.write(moov_bytes)
        f.seek(moov_t[1] + moov_t[2])
        out.write(f.read())


# ---------------------------------------------------------------- other layouts

def blackvue_box(start_ms, seconds=DURATION):
    lines = []
    for t in range(seconds):
        for line in nmea_lines(t, t in VOID):
            lines.append('[%d]%s\r\n' % (start_ms + t * 1000 + 300, line))
    gps = ''.join(lines).encode() + b'\0' * 64
    sub = struct.pack('>I4sQ', 16, b'sttm', start_ms)
    sub += struct.pack('>I4s', 8 + 12, b'ptnm') + b'20240309_14\0'
    sub += struct.pack('>I4s', 8 + len(gps), b'gps ') + gps
    return struct.pack('>I4s', 8 + len(sub), b'free') + sub


def srt_time(t):
    ms = int(round(t * 1000))
    return '%02d:%02d:%02d,%03d' % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)


def klv(key, typ, ss, repeat, data):
    pad = (-len(data)) % 4
    return struct.pack('>4scBH', key, typ, ss, repeat) + data + b'\0' * pad


def gpmf_payload(sec, gps9):
    rate = 5
    void = sec in VOID
    y, mo, d, h, mi, s = utc_parts(sec)
    items = klv(b'STNM', b'c', 1, 10, b'GPS stream')
    if gps9 in ('gpri', 'glpi', 'drone'):
        # The drone form: one structure per sample, laid out by TYPE. 'drone'
        # is the real recording's layout: each fix twice, as GPRI (its time
        # the receiver's UTC) and as GLPI (the drone's own clock), in two
        # streams of one device; 'gpri' times GPRI from the drone's start.
        streams = []
        for gpri in ((True, False) if gps9 == 'drone' else (gps9 == 'gpri',)):
            s_items = items if not streams else klv(b'STNM', b'c', 1, 10, b'GPS stream')
            if gpri:
                s_items += klv(b'TYPE', b'c', 1, 10, b'JlllSSSSBB')
                s_items += klv(b'SCAL', b'l', 4, 10, struct.pack('>10i', 1000000, 10000000, 10000000, 1000, 100, 100,
                                                                 100, 100, 1, 1))
            else:
                s_items += klv(b'TYPE', b'c', 1, 9, b'LllllsssS')
                s_items += klv(b'SCAL', b'l', 4, 9, struct.pack('>9i', 1000, 10000000, 10000000, 1000, 1000, 100, 100,
                                                                100, 100))
            recs = b''
            for k in range(rate if not void else 0):
                lat, lon = at(sec + k / rate)
                v, hdg, alt = motion(sec + k / rate)
                if gpri:
                    t_us = (sec * rate + k) * 200000
                    if gps9 == 'drone':
                        t_us += START_EPOCH * 1000000
                    recs += struct.pack('>Qiii4H2B', t_us, round(lat * 1e7), round(lon * 1e7),
                                        round(alt * 1000), 150, 200, round(v * 100), round(hdg * 100), 3, 9)
                else:
                    vn, ve = v * math.cos(math.radians(hdg)), v * math.sin(math.radians(hdg))
                    recs += struct.pack('>Iiiiihhh H', (sec * rate + k) * 200, round(lat * 1e7), round(lon * 1e7),
                                        round(alt * 1000), 0, round(vn * 100), round(ve * 100), 0, round(hdg * 100))
            if recs:
                size = struct.calcsize('>Qiii4H2B' if gpri else '>Iiiiihhh H')
                s_items += klv(b'GPRI' if gpri else b'GLPI', b'?', size, len(recs) // size, recs)
            streams.append(s_items)
        items = streams[0]
        if len(streams) > 1:
            more = b''.join(klv(b'STRM', b'\0', 1, len(x), x) for x in streams[1:])
            strm = klv(b'STRM', b'\0', 1, len(items), items) + more
            devc_body = klv(b'DVID', b'L', 4, 1, struct.pack('>I', 1)) + klv(b'DVNM', b'c', 1, 6, b'Camera') + strm
            return klv(b'DEVC', b'\0', 1, len(devc_body), devc_body)
    elif gps9:
        items += klv(b'TYPE', b'c', 1, 9, b'lllllllSS')
        items += klv(b'SCAL', b'l', 4, 9, struct.pack('>9i', 10000000, 10000000, 1000, 1000, 100, 1, 1000, 100, 1))
        recs = b''
        days = (y - 2000) * 365 + 0   # replaced below with an exact day count
        import datetime
        days = (datetime.date(y, mo, d) - datetime.date(2000, 1, 1)).days
        for k in range(rate):
            lat, lon = at(sec + k / rate)
            secs_ms = (h * 3600 + mi * 60 + s) * 1000 + k * 1000 // rate
            v, _, alt = motion(sec + k / rate)
            recs += struct.pack('>7i2H', round(lat * 1e7), round(lon * 1e7), round(alt * 1000), round(v * 1000),
                                round(v * 100), days, secs_ms,
                                150, 0 if void else 3)
        items += klv(b'GPS9', b'?', 32, rate, recs)
    else:
        items += klv(b'GPSF', b'L', 4, 1, struct.pack('>I', 0 if void else 3))
        items += klv(b'GPSU', b'U', 16, 1, ('%02d%02d%02d%02d%02d%02d.000' % (y % 100, mo, d, h, mi, s)).encode())
        items += klv(b'GPSP', b'S', 2, 1, struct.pack('>H', 150))
        if not void:
            items += klv(b'SCAL', b'l', 4, 5, struct.pack('>5i', 10000000, 10000000, 1000, 1000, 100))
            recs = b''
            for k in range(rate):
                lat, lon = at(sec + k / rate)
                v, _, alt = motion(sec + k / rate)
                recs += struct.pack('>5i', round(lat * 1e7), round(lon * 1e7), round(alt * 1000),
                                    round(v * 1000), round(v * 100))
            items += klv(b'GPS5', b'l', 20, rate, recs)
    strm = klv(b'STRM', b'\0', 1, len(items), items)
    devc_body = klv(b'DVID', b'L', 4, 1, struct.pack('>I', 1)) + klv(b'DVNM', b'c', 1, 6, b'Camera') + strm
    return klv(b'DEVC', b'\0', 1, len(devc_body), devc_body)


def make_gpmf(base, dst, gps9, tmp):
    """gps9: False (GPS5), True (GPS9), 'gpri', 'glpi' or 'drone' (the drone forms)."""
    payloads = [gpmf_payload(sec, gps9) for sec in range(DURATION)]
    # The raw data reader splits packets at its 32 KiB buffer boundaries, so
    # the payload size must divide 32768.
    size = 64
    while size < max(len(p) for p in payloads):
        size *= 2
    raw = os.path.join(tmp, 'gpmf%s.bin' % gps9)
    with open(raw, 'wb') as f:
        for p in payloads:
            f.write(p + b'\0' * (size - len(p)))
    ffmpeg('-i', base, '-f', 'data', '-raw_packet_size', str(size), '-i', raw, '-map', '0:v', '-map', '1:0',
           '-c', 'copy', '-tag:d', 'gpmd', '-bsf:d', 'setts=ts=N*1000:duration=1000:time_base=1/1000',
           '-f', 'mov', dst)


def camm_text_sample(t, size=128):
    """The text some cameras write under the camm sample entry: accelerometer
    values, then an RMC sentence (void seconds: a void RMC)."""
    y, mo, d, h, mi, s = utc_parts(t)
    if t in VOID:
        body = 'GPRMC,%02d%02d%02d.000,V,,,,,000.0,,%02d%02d%02d,002.1,N' % (h, mi, s, d, mo, y % 100)
    else:
        lat, lon = at(t)
        v, hdg, _ = motion(t)
        body = 'GPRMC,%02d%02d%02d.000,A,%09.4f,%s,%010.4f,%s,%05.1f,%.2f,%02d%02d%02d,002.1,N' % (
            h, mi, s, ddmm(lat), 'S' if lat < 0 else 'N', ddmm(lon), 'W' if lon < 0 else 'E', v / KNOT, hdg,
            d, mo, y % 100)
    a = accel_at(t)
    xyzg = 'X%09.4fY%09.4fZ%09.4fG%09.4f' % (a + (math.sqrt(sum(x * x for x in a)),))
    text = ('%s$%s*%s~, 794021  \x0a' % (xyzg, body, nmea_cs(body))).encode()
    assert len(text) <= size
    return text + b'\0' * (size - len(text))


def camm_sample(t, kind, size):
    """One camm sample for second t: a type 5 or 6 record (void seconds: a
    magnetic-field record, or a type 6 without a fix), padded to `size`."""
    lat, lon = at(t)
    v, hdg, alt = motion(t)
    if kind == 5:
        rec = struct.pack('<HHddd', 0, 5, lat, lon, alt) if t not in VOID else struct.pack('<HH3f', 0, 7, 1, 2, 3)
    else:
        y, mo, d, h, mi, s = utc_parts(t)
        import calendar
        unix = calendar.timegm((y, mo, d, h, mi, s))
        fix = 0 if t in VOID else 3
        rec = struct.pack('<HHdIddf6f', 0, 6, unix, fix, 0 if fix == 0 else lat, 0 if fix == 0 else lon, alt, 3.0,
                          5.0, v * math.sin(math.radians(hdg)), v * math.cos(math.radians(hdg)), 0.0, 0.5)
    assert len(rec) <= size
    return rec + b'\0' * (size - len(rec))


def make_camm(base, dst, kind, tmp):
    """A camm metadata track: written as a 'gpmd' data track (the muxer knows
    that tag), then its sample entry renamed to 'camm'."""
    size = 32 if kind == 5 else 64 if kind == 6 else 128
    raw = os.path.join(tmp, 'camm%s.bin' % kind)
    with open(raw, 'wb') as f:
        for t in range(DURATION):
            f.write(camm_sample(t, kind, size) if kind != 'text' else camm_text_sample(t, size))
    tmp_mov = os.path.join(tmp, 'camm%s.mov' % kind)
    ffmpeg('-i', base, '-f', 'data', '-raw_packet_size', str(size), '-i', raw, '-map', '0:v', '-map', '1:0',
           '-c', 'copy', '-tag:d', 'gpmd', '-bsf:d', 'setts=ts=N*1000:duration=1000:time_base=1/1000',
           '-f', 'mov', tmp_mov)
    data = open(tmp_mov, 'rb').read()
    moov = data.rfind(b'moov')
    with open(dst, 'wb') as f:
        f.write(data[:moov] + data[moov:].replace(b'gpmd', b'camm'))


def make_gpmd_samples(base, dst, sample, size, tmp):
    """A 'gpmd' data track whose samples are `sample(t)` (`size` bytes each,
    dividing 32 KiB), one a second."""
    raw = os.path.join(tmp, os.path.basename(dst) + '.bin')
    with open(raw, 'wb') as f:
        for t in range(DURATION):
            data = sample(t)
            assert len(data) == size
            f.write(data)
    ffmpeg('-i', base, '-f', 'data', '-raw_packet_size', str(size), '-i', raw, '-map', '0:v', '-map', '1:0',
           '-c', 'copy', '-tag:d', 'gpmd', '-bsf:d', 'setts=ts=N*1000:duration=1000:time_base=1/1000',
           '-f', 'mov', dst)


def make_freegps_track(base, dst, tmp):
    """freeGPS blocks (1J, one a second) as the samples of a track whose
    handler is 'gps ', as some Novatek-style cameras write them instead of a
    'gps ' index: written as a 'gpmd' data track, then its handler and its
    sample entry renamed. ExifTool 12.57 does not read the sample table of a
    track with that handler; its mdat scan finds the blocks instead, which
    keeps up only with 0x8000-byte blocks (see novatek_scan), so the samples
    have that size."""
    make_gpmd_samples(base, dst + '.tmp.mov', lambda t: novatek_1j(t, t in VOID, size=0x8000), 0x8000, tmp)
    data = open(dst + '.tmp.mov', 'rb').read()
    os.remove(dst + '.tmp.mov')
    tops = top_level(data)
    moov_t = next(t for t in tops if t[0] == b'moov')
    assert moov_t[1] + moov_t[2] == len(data), 'moov must be last'
    moov = parse_boxes(data, moov_t[1] + 8, moov_t[1] + moov_t[2])
    for typ, body in moov:
        if typ != b'trak':
            continue
        mdia = find(body, b'mdia')
        for box in mdia:
            if box[0] == b'hdlr' and box[1][8:12] == b'meta':
                box[1] = box[1][:8] + b'gps ' + box[1][12:]
                stbl = find(mdia, b'minf', b'stbl')
                for b in stbl:
                    if b[0] == b'stsd':
                        b[1] = b[1].replace(b'gpmd', b'gps ', 1)
    moov_bytes = build([[b'moov', moov]])
    assert len(moov_bytes) == moov_t[2]
    with open(dst, 'wb') as f:
        f.write(data[:moov_t[1]] + moov_bytes)


def make_text_forms(base, dst, text_for, tmp):
    """A QuickTime 'text' track with `text_for(t)` as cue t (void seconds: a
    cue without a position)."""
    srt = os.path.join(tmp, os.path.basename(dst) + '.srt')
    with open(srt, 'w') as f:
        for t in range(DURATION):
            f.write('%d\n%s --> %s\n%s\n\n' % (t + 1, srt_time(t), srt_time(t + 1),
                                              text_for(t) if t not in VOID else 'no fix'))
    ffmpeg('-i', base, '-i', srt, '-map', '0:v', '-map', '1:s', '-c:v', 'copy', '-c:s', 'mov_text', '-f', 'mov', dst)


def make_text_patched(base, dst, payload_for, tmp):
    """A 'text' track whose sample t is payload_for(t) (bytes a subtitle file
    cannot hold): written with placeholders of the same length, which are then
    overwritten in place."""
    payloads = [payload_for(t) for t in range(DURATION)]
    marks = []
    for t, p in enumerate(payloads):
        mark = ('Q%05dZ' % t).encode()
        marks.append(mark + b'q' * (len(p) - len(mark)))
    make_text_forms(base, dst + '.tmp.mov', lambda t: marks[t].decode(), tmp)
    data = bytearray(open(dst + '.tmp.mov', 'rb').read())
    os.remove(dst + '.tmp.mov')
    for t, (mark, p) in enumerate(zip(marks, payloads)):
        if t in VOID:
            continue
        at = data.find(mark)
        assert at > 0 and len(mark) == len(p)
        data[at:at + len(p)] = p
    open(dst, 'wb').write(bytes(data))


def make_text_track(base, dst, fmt, codec, tmp):
    srt = os.path.join(tmp, 'nmea_%s.srt' % fmt)
    with open(srt, 'w') as f:
        for t in range(DURATION):
            f.write('%d\n%s --> %s\n%s\n\n' % (t + 1, srt_time(t), srt_time(t + 1),
                                              '\n'.join(nmea_lines(t, t in VOID))))
    ffmpeg('-i', base, '-i', srt, '-map', '0:v', '-map', '1:s', '-c:v', 'copy', '-c:s', codec, '-f', fmt, dst)


def make_nmea_data(base, dst, tmp):
    """NMEA text as the samples of a timed data track, one 256-byte sample a second."""
    raw = os.path.join(tmp, 'nmea_data.bin')
    with open(raw, 'wb') as f:
        for t in range(DURATION):
            text = ''.join(l + '\r\n' for l in nmea_lines(t, t in VOID)).encode()
            assert len(text) <= 256
            f.write(text + b'\0' * (256 - len(text)))
    ffmpeg('-i', base, '-f', 'data', '-raw_packet_size', '256', '-i', raw, '-map', '0:v', '-map', '1:0',
           '-c', 'copy', '-tag:d', 'nmea', '-bsf:d', 'setts=ts=N*1000:duration=1000:time_base=1/1000',
           '-f', 'mov', dst)


G = 9.80665   # m/s² per g


def accel_at(t):
    """(x, y, z) in g at time t: braking and cornering on top of gravity."""
    return (0.35 * math.sin(t / 3.0) - (0.6 if 40 <= t < 41 else 0.0),
            0.25 * math.cos(t / 5.0),
            1.0 + 0.05 * math.sin(t * 1.7))
