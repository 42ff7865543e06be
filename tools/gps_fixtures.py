#!/usr/bin/env python3
"""Writes the GPS fixture clips: one known drive, stored in every layout the
GPS reader understands, in small clips made by the ffmpeg converter.

  gps_fixtures.py OUTDIR                 all fixtures + known_track.csv
  gps_fixtures.py --demo IN.mp4 OUT.mp4  adds the Novatek layout to a clip
  gps_fixtures.py --bench OUT.mp4 [MB]   the large benchmark file (>= 500 MB)
  gps_fixtures.py --fuzz-seeds DIR       starting inputs for the fuzz target

The drive: about 3 km through a southern/western-hemisphere city grid, with
turns, two stops and a two-second GPS outage (void fixes) at 20-21 s.
"""
import math
import bisect
import os
import shutil
import struct
import subprocess
import sys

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
    import gps_fixtures_accel as fa
    b = bytearray(size)
    struct.pack_into('>I4s4sI', b, 0, size, b'free', b'GPS ', 0x140)
    y, mo, d, h, mi, s = utc_parts(t)
    b[0x34:0x42] = b'%04d%02d%02d%02d%02d%02d' % (y, mo, d, h, mi, s)
    struct.pack_into('<3i', b, 0x44, *(round(a * 256) for a in fa.accel_at(t)))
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
    import gps_fixtures_accel as fa
    struct.pack_into('<3i', b, 0x3C, *(round(a * 256) for a in fa.accel_at(t)))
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
    import gps_fixtures_accel as fa
    a = fa.accel_at(t)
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


def write_sidecars(out):
    with open(os.path.join(out, 'sidecar_nmea.nmea'), 'w', newline='') as f:
        f.write('$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n')
        for t in range(DURATION):
            for line in nmea_lines(t, t in VOID):
                f.write(line + '\r\n')
    with open(os.path.join(out, 'sidecar_gpx.gpx'), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="fixture" '
                'xmlns="http://www.topografix.com/GPX/1/1">\n<trk><trkseg>\n')
        for t in range(DURATION):
            if t in VOID:
                continue
            y, mo, d, h, mi, s = utc_parts(t)
            lat, lon = at(t)
            f.write('<trkpt lat="%.7f" lon="%.7f"><ele>545.4</ele><time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>'
                    '</trkpt>\n' % (lat, lon, y, mo, d, h, mi, s))
        f.write('</trkseg></trk>\n</gpx>\n')
    write_braking_gpx(os.path.join(out, 'braking_gpx.gpx'))
    with open(os.path.join(out, 'sidecar_srt.srt'), 'w') as f:
        for t in range(DURATION):
            lat, lon = at(t)
            text = 'F/2.8, SS 320, ISO 100\nGPS (%.6f, %.6f, 18)' % (lon, lat) if t not in VOID else 'F/2.8'
            f.write('%d\n%s --> %s\n%s\n\n' % (t + 1, srt_time(t), srt_time(t + 1), text))


BRAKING_AT = 40   # s: 20 m/s to a stop in 3 s (0.68 g), the braking the timeline marks
BRAKING_GAP = range(100, 111)   # s without fixes


def braking_speed(t):
    """The braking drive's speed (m/s) at t: 0.2 g up to 20 m/s by 10 s, a
    hard braking at BRAKING_AT, standing after it."""
    if t < 10:
        return 2.0 * t
    if t < BRAKING_AT:
        return 20.0
    if t < BRAKING_AT + 3:
        return 20.0 - (t - BRAKING_AT) * 20.0 / 3
    return 0.0


def write_braking_gpx(path):
    """A GPX sidecar at 1 Hz for the 3-minute clip: one hard braking, gentle
    acceleration otherwise, a gap in the fixes, the height climbing."""
    with open(path, 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="fixture" '
                'xmlns="http://www.topografix.com/GPX/1/1">\n<trk><trkseg>\n')
        east_m = 0.0
        for t in range(DURATION):
            if t > 0:
                east_m += (braking_speed(t - 1) + braking_speed(t)) / 2
            if t in BRAKING_GAP:
                continue
            y, mo, d, h, mi, s = utc_parts(t)
            lat = START_LAT
            lon = START_LON + east_m / (111320.0 * math.cos(math.radians(START_LAT)))
            f.write('<trkpt lat="%.7f" lon="%.7f"><ele>%.1f</ele><time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>'
                    '</trkpt>\n' % (lat, lon, 545.0 + t * 0.5, y, mo, d, h, mi, s))
        f.write('</trkseg></trk>\n</gpx>\n')


DRONE_SRT = ('srt_nospace', 'srt_latfirst', 'srt_keys', 'srt_dateonly', 'srt_datetime', 'srt_minute_end')


def write_drone_srts(out):
    """The subtitle forms drones write (gps/srt_telemetry.h), one file each."""
    def cue(f, n, t, text, time_line=True, minute_end=False):
        f.write('%d\n' % n)
        # minute_end: the drone that ends a minute's last cue at second 60
        # ("00:00:59,000 --> 00:00:60,000"), not at the next minute's 0.
        stop = srt_time(t + 1)
        if minute_end and (t + 1) % 60 == 0:
            stop = srt_time(t)[:6] + '60' + srt_time(t)[8:]
        if time_line:
            f.write('%s --> %s\n' % (srt_time(t), stop))
        f.write(text + '\n\n')

    def stamp(t, sep, fmt):
        y, mo, d, h, mi, s = utc_parts(t)
        return fmt % (y, sep, mo, sep, d, h, mi, s)

    forms = {
        'srt_nospace': lambda t, lat, lon, v, alt: 'GPS(%.6f,%.6f,%d) BAROMETER:1.9 H.S %.2fm/s' % (lon, lat, alt, v),
        'srt_latfirst': lambda t, lat, lon, v, alt: 'F/2.8 ISO 100\nGPS(%.6f,%.6f,%.1fM)' % (lat, lon, alt),
        'srt_keys': lambda t, lat, lon, v, alt: '[iso : 100] [latitude : %.6f] [longtitude : %.6f] [altitude: %.1f]' % (
            lat, lon, alt),
        'srt_dateonly': lambda t, lat, lon, v, alt: stamp(t, '.', '%04d%s%02d%s%02d %02d:%02d:%02d,000,000') +
        '\n[latitude: %.6f] [longtitude: %.6f]' % (lat, lon),
        'srt_minute_end': lambda t, lat, lon, v, alt: 'GPS(%.6f,%.6f,%d) BAROMETER:1.9' % (lon, lat, alt),
        'srt_datetime': lambda t, lat, lon, v, alt: '<font size="28">FrameCnt: %d, DiffTime: 1000ms\n' % (t + 1) +
        stamp(t, '-', '%04d%s%02d%s%02d %02d:%02d:%02d,000,000') +
        '\n[latitude: %.6f] [longitude: %.6f] [rel_alt: 1.300 abs_alt: %.3f] </font>' % (lat, lon, alt),
    }
    for name, form in forms.items():
        with open(os.path.join(out, name + '.srt'), 'w') as f:
            for t in range(DURATION):
                lat, lon = at(t)
                v, _, alt = motion(t)
                text = form(t, lat, lon, v, alt) if t not in VOID else 'F/2.8 ISO 100'
                cue(f, t + 1, t, text, time_line=name != 'srt_dateonly', minute_end=name == 'srt_minute_end')


def write_known(out):
    with open(os.path.join(out, 'known_track.csv'), 'w') as f:
        f.write('# t_s,latitude,longitude,valid  (10 Hz; fixtures use 1 Hz or 5 Hz)\n')
        for t10, lat, lon in FINE:
            sec = int(t10)
            f.write('%.1f,%.8f,%.8f,%d\n' % (t10, lat, lon, 0 if sec in VOID else 1))


def make_all(out):
    os.makedirs(out, exist_ok=True)
    tmp = os.path.join(out, 'tmp')
    os.makedirs(tmp, exist_ok=True)
    base = os.path.join(out, 'gps_base.mp4')
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=%d:duration=%d' % (FPS, DURATION),
           '-c:v', 'mpeg4', '-q:v', '31', '-g', str(FPS), base)
    # x264 with B-frames: the video gets an edit list, pictures are reordered.
    base_bf = os.path.join(tmp, 'gps_base_bf.mp4')
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=%d:duration=%d' % (FPS, DURATION),
           '-c:v', 'libx264', '-preset', 'ultrafast', '-bf', '2', '-g', str(FPS), '-crf', '40', base_bf)
    write_known(out)
    novatek_appended(base, os.path.join(out, 'novatek_1j.mp4'),
                     [novatek_1j(t, t in VOID) for t in range(DURATION)])
    novatek_appended(base, os.path.join(out, 'novatek_1j_f64.mp4'),
                     [novatek_1j(t, t in VOID, doubles=True) for t in range(DURATION)])
    novatek_interleaved(base, os.path.join(out, 'novatek_1b.mp4'), lambda t: novatek_1b(t, t in VOID))
    novatek_appended(base, os.path.join(out, 'novatek_1c.mp4'),
                     [None if t in VOID else novatek_1c(t) for t in range(DURATION)])
    novatek_interleaved(base, os.path.join(out, 'novatek_interleaved.mp4'),
                        lambda t: novatek_1j(t, t in VOID))
    novatek_interleaved(base_bf, os.path.join(out, 'novatek_bframes.mp4'),
                        lambda t: novatek_1j(t, t in VOID))
    # Without the index. ExifTool's scan reads 32 KiB per block found, so it
    # only keeps up with 0x8000-byte blocks; the first 30 s have them.
    novatek_interleaved(base, os.path.join(out, 'novatek_scan.mp4'),
                        lambda t: novatek_1j(t, t in VOID, size=0x8000) if t < SCAN_SECONDS else None,
                        with_index=False)
    # A recording cut short, as by a power loss: the first 30 % of a clip
    # with GPS blocks in mdat, so no moov (the index is written last).
    with open(os.path.join(out, 'novatek_interleaved.mp4'), 'rb') as f:
        whole = f.read()
    with open(os.path.join(out, 'novatek_truncated.mp4'), 'wb') as f:
        f.write(whole[:len(whole) * 3 // 10])
    with open(os.path.join(out, 'nmea_box.mp4'), 'wb') as f:
        f.write(open(base, 'rb').read())
        f.write(blackvue_box(1709994600000))   # 2024-03-09T14:30:00Z
    make_text_track(base, os.path.join(out, 'nmea_text.mov'), 'mov', 'mov_text', tmp)
    make_text_track(base, os.path.join(out, 'nmea_tx3g.mp4'), 'mp4', 'mov_text', tmp)
    make_text_track(base_bf, os.path.join(out, 'nmea_text_bframes.mov'), 'mov', 'mov_text', tmp)
    make_nmea_data(base, os.path.join(out, 'nmea_data.mov'), tmp)
    make_gpmf(base, os.path.join(out, 'gpmf_gps5.mp4'), False, tmp)
    make_gpmf(base, os.path.join(out, 'gpmf_gps9.mp4'), True, tmp)
    make_gpmf(base, os.path.join(out, 'gpmf_gpri.mp4'), 'gpri', tmp)
    import gps_fixtures_boxes as fb
    # Dash cams' own records under the 'gpmd' tag (void seconds: an empty record).
    make_gpmd_samples(base, os.path.join(out, 'gpmd_kingslim.mp4'),
                      lambda t: fb.kingslim_sample(t) if t not in VOID else bytes(128), 128, tmp)
    make_gpmd_samples(base, os.path.join(out, 'gpmd_fmas.mp4'),
                      lambda t: fb.fmas_sample(t) if t not in VOID else bytes(256), 256, tmp)
    make_gpmd_samples(base, os.path.join(out, 'gpmd_enciphered.mp4'), fb.rove_sample, 512, tmp)
    make_camm(base, os.path.join(out, 'camm5.mp4'), 5, tmp)
    # Dash cams' own text forms in a 'text' track.
    make_text_forms(base, os.path.join(out, 'text_roadhawk.mov'), lambda t: fb.roadhawk_text(t, (-1, 1)), tmp)
    make_text_forms(base, os.path.join(out, 'text_mini0806.mov'), lambda t: fb.mini0806_text(t, (1, -1)), tmp)
    make_text_forms(base, os.path.join(out, 'text_g.mov'), lambda t: fb.g_text(t, (-1, -1)), tmp)
    make_text_forms(base, os.path.join(out, 'text_rmc.mov'), lambda t: fb.rmc_text(t), tmp)
    make_text_forms(base, os.path.join(out, 'text_drone.mov'), lambda t: fb.drone_text(t, (-1, 1)), tmp)
    make_text_patched(base, os.path.join(out, 'text_pndm.mov'), lambda t: fb.pndm_record(t), tmp)
    make_text_patched(base, os.path.join(out, 'text_shifted.mov'), lambda t: fb.shifted_text(t), tmp)
    make_camm(base, os.path.join(out, 'camm6.mp4'), 6, tmp)
    make_camm(base, os.path.join(out, 'camm_text.mp4'), 'text', tmp)
    make_gpmf(base, os.path.join(out, 'gpmf_glpi.mp4'), 'glpi', tmp)
    make_gpmf(base, os.path.join(out, 'gpmf_drone.mp4'), 'drone', tmp)
    make_freegps_variants(base, out)
    make_freegps_track(base, os.path.join(out, 'freegps_track.mp4'), tmp)
    make_box_layouts(base, out)
    for name in ('sidecar_nmea', 'sidecar_gpx', 'sidecar_srt', 'braking_gpx') + DRONE_SRT:
        dst = os.path.join(out, name + '.mp4')
        if os.path.lexists(dst):
            os.remove(dst)
        os.link(base, dst)
    write_sidecars(out)
    write_drone_srts(out)
    # The Pittasoft-style sidecars shared by the front and rear clips.
    with open(os.path.join(out, 'pitta_20240309_143000_N.gps'), 'w', newline='') as f:
        for t in range(DURATION):
            for line in nmea_lines(t, t in VOID):
                f.write('[%d]%s\r\n' % (1709994600000 + t * 1000, line))
    for name in ('pitta_20240309_143000_NF.mp4', 'pitta_20240309_143000_NR.mp4'):
        if os.path.lexists(os.path.join(out, name)):
            os.remove(os.path.join(out, name))
        os.link(base, os.path.join(out, name))
    import gps_fixtures_accel as fa
    fa.make_all(base, out)
    shutil.rmtree(tmp)
    with open(os.path.join(out, 'gps_fixtures.stamp'), 'w') as f:
        f.write('ok\n')


def make_freegps_variants(base, out):
    """The other freeGPS record variants: listed by an index (one block a
    second, void seconds without a block), and index-less ones found by the
    mdat scan (32 KiB blocks for the first SCAN_SECONDS, as in novatek_scan)."""
    import gps_fixtures_freegps as fv
    indexed = {
        'freegps_encrypted.mp4': fv.encrypted_ascii,
        'freegps_a119_local.mp4': fv.a119_local,
        'freegps_akaso.mp4': fv.akaso,
        'freegps_plus16.mp4': fv.plus16,
        'freegps_f7n.mp4': fv.f7n,
        'freegps_s1.mp4': fv.s1,
    }
    for name, fn in indexed.items():
        novatek_appended(base, os.path.join(out, name), [None if t in VOID else fn(t) for t in range(DURATION)])
    scanned = {
        'freegps_type2.mp4': fv.type2,
        'freegps_type3b.mp4': fv.type3b,
        'freegps_ring.mp4': fv.atc_ring,
        'freegps_512g.mp4': fv.binary_512g,
        'freegps_type2_floats.mp4': fv.type2_floats,
        'freegps_innovv.mp4': fv.innovv,
        'freegps_doubles.mp4': fv.doubles_0x20,
    }
    for name, fn in scanned.items():
        novatek_interleaved(base, os.path.join(out, name),
                            lambda t, fn=fn: (fn(t) if t < SCAN_SECONDS and (t not in VOID or fn is fv.atc_ring)
                                              else None),
                            with_index=False)


def append_boxes(src, dst, *boxes):
    with open(dst, 'wb') as f:
        f.write(open(src, 'rb').read())
        for b in boxes:
            f.write(b)


def make_box_layouts(base, out):
    """Layouts stored in a box or trailer appended after moov."""
    import gps_fixtures_boxes as fb
    append_boxes(base, os.path.join(out, 'gps0_plain.mp4'), fb.gps0_plain())
    append_boxes(base, os.path.join(out, 'gps0_enciphered.mp4'), fb.gps0_enciphered())
    append_boxes(base, os.path.join(out, 'kenwood_udta.mp4'), fb.kenwood_udta())
    append_boxes(base, os.path.join(out, 'udat_nmea.mp4'), fb.udat_nmea())
    append_boxes(base, os.path.join(out, 'udat_bracketed.mp4'), fb.udat_bracketed())
    append_boxes(base, os.path.join(out, 'riff_trailer.mp4'), fb.riff_trailer())
    fb.insert_udta(base, os.path.join(out, 'ttad.mp4'), fb.ttad())
    fb.insert_moov(base, os.path.join(out, 'garmin_uuid.mp4'), fb.garmin_uuid())
    append_boxes(base, os.path.join(out, 'insta360.mp4'), fb.insta360_trailer())
    # A phone's fixed location: where the drive starts (in three hemispheres).
    lat, lon = at(0)
    ffmpeg('-i', base, '-c', 'copy', '-metadata', 'location=%+08.4f%+09.4f+012.500/' % (-lat, lon),
           os.path.join(out, 'phone_xyz.mp4'))
    ffmpeg('-i', base, '-c', 'copy', '-movflags', 'use_metadata_tags', '-metadata',
           'com.apple.quicktime.location.ISO6709=%+08.4f%+09.4f+545.000/' % (lat, -lon), '-f', 'mov',
           os.path.join(out, 'phone_mdta.mov'))
    fb.insert_udta(base, os.path.join(out, 'phone_loci.mp4'), fb.loci(-lat, -lon, 545.0))


def make_demo(src, dst):
    """The demo clip with a Novatek track (one 1J block per second, in mdat)."""
    novatek_interleaved(src, dst, lambda t: novatek_1j(t % DURATION, False))


def make_bench(dst, megabytes):
    tmp = dst + '.src.mov'
    # Raw pictures: cheap to make, big on disk. 320x240 UYVY is 153 600 bytes.
    frames = megabytes * (1 << 20) // 153600 + FPS
    seconds = (frames + FPS - 1) // FPS
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=%d:duration=%d' % (FPS, seconds),
           '-c:v', 'rawvideo', '-pix_fmt', 'uyvy422', '-f', 'mov', tmp)
    novatek_interleaved(tmp, dst, lambda t: novatek_1j(t % DURATION, False, size=0x8000))
    os.remove(tmp)


def make_fuzz_seeds(out):
    """Small starting inputs for the fuzz target: a tag line "@tag\\n" (or, in
    the older seeds, the first byte) picks the parser."""
    os.makedirs(out, exist_ok=True)
    nmea = ''.join(l + '\r\n' for t in range(18, 23) for l in nmea_lines(t, t in VOID)).encode()
    box = blackvue_box(1709994600000, 3)
    b1, b2 = novatek_1j(3, False), novatek_1c(4)
    mvhd = struct.pack('>I4s', 108, b'mvhd') + b'\0' * 100
    ftyp = struct.pack('>I4s4sI', 16, b'ftyp', b'isom', 0)
    moov_size = 8 + len(mvhd) + 16 + 16
    first = len(ftyp) + moov_size
    gps = struct.pack('>I4s', 16 + 16, b'gps ') + gps_index_box([(first, len(b1)), (first + len(b1), len(b2))])
    indexed = ftyp + struct.pack('>I4s', moov_size, b'moov') + mvhd + gps + b1 + b2
    mdat = struct.pack('>I4s', 8 + 40 + len(b1) + 40, b'mdat') + b'\x55' * 40 + b1 + b'\x55' * 40
    seeds = {
        's0_nmea': b'\0' + nmea,
        's1_novatek_1j': b'\1' + b1,
        's1_novatek_1c': b'\1' + b2,
        's1_novatek_1b': b'\1' + novatek_1b(3, False),
        's2_gpmf_gps5': b'\2' + gpmf_payload(3, False),
        's2_gpmf_gps9': b'\2' + gpmf_payload(3, True),
        's3_nmea_box': b'\3' + box[8:],
        's7_nmea_box_file': b'\7' + ftyp + box,
        's7_novatek_index': b'\7' + indexed,
        's7_novatek_scan': b'\7' + ftyp + mdat,
    }
    with open(os.path.join(out, 's4_gpx'), 'wb') as f:
        f.write(b'\4<gpx><trk><trkseg><trkpt lat="-33.1" lon="-70.2"><time>2024-03-09T14:30:00.5+01:00</time>'
                b'</trkpt><trkpt lat="-33.2" lon=\'-70.3\'/></trkseg></trk></gpx>')
    with open(os.path.join(out, 's5_srt'), 'wb') as f:
        f.write(b'\5' + b'1\r\n00:00:01,000 --> 00:00:02,000\r\nGPS (-70.5, -33.4, 18)\r\n\r\n'
                b'2\n00:00:02,000 --> 00:00:03,000\n' + nmea[:160] + b'\n\n'
                b'3\n00:00:03,000 --> 00:00:04,000\n[latitude: -33.5] [longitude: -70.6]\n')
    with open(os.path.join(out, 's6_nmea'), 'wb') as f:
        f.write(b'\6' + nmea.replace(b'090324', b'') + b'$GPGGA,000001.0,3326.2320,S,07039.0360,W,1,8,1,0,M,,,,\r\n')
    # Newer seeds name their parser by a tag line (gps/fuzz/gps_fuzz_one.h).
    import gps_fixtures_freegps as fv
    for fn in (fv.encrypted_ascii, fv.a119_local, fv.akaso, fv.plus16, fv.f7n, fv.s1):
        seeds['t_freegps_' + fn.__name__] = b'@freegps-block\n' + fn(3)
    for fn in (fv.type2, fv.type3b, fv.atc_ring, fv.binary_512g):
        seeds['t_freegps_scan_' + fn.__name__] = b'@freegps-scan\n' + fn(12, size=0x400)
    seeds['t_gpmf_gpri'] = b'@gpmf\n' + gpmf_payload(3, 'gpri')
    seeds['t_gpmf_drone'] = b'@gpmf\n' + gpmf_payload(3, 'drone')
    seeds['t_gpmf_glpi'] = b'@gpmf\n' + gpmf_payload(3, 'glpi')
    seeds['t_srt_drone'] = (b'@srt-telemetry\n1\n00:00:00,000 --> 00:00:01,000\nGPS(149.0251,-20.2533,16) BAROMETER:1.9\n\n'
                            b'2\n2017.08.05 14:11:51,393,525\n[latitude : 31.47] [longtitude : 74.39]\n\n'
                            b'3\n00:00:02,000 --> 00:00:03,000\nGPS(36.6146,-6.1120,0.0M) H.S 2.1m/s\n')
    seeds['t_sidecar_gps'] = b'@sidecar-gps\n' + b''.join(b'[%d]%s\r\n' % (1709994600000 + t * 1000, l.encode())
                                                          for t in range(18, 22) for l in nmea_lines(t, t in VOID))
    import gps_fixtures_boxes as fb
    seeds['t_camm5'] = b'@camm\n' + camm_sample(4, 5, 32) + camm_sample(5, 5, 32)
    seeds['t_camm6'] = b'@camm\n' + camm_sample(4, 6, 64)
    seeds['t_gpmd_kingslim'] = b'@gpmd-dashcam\n' + fb.kingslim_sample(4)
    seeds['t_gpmd_fmas'] = b'@gpmd-dashcam\n' + fb.fmas_sample(4)
    seeds['t_gpmd_enciphered'] = b'@gpmd-dashcam\n' + fb.rove_sample(4)
    for fn in (fb.roadhawk_text, fb.mini0806_text, fb.g_text, fb.rmc_text, fb.drone_text):
        seeds['t_text_' + fn.__name__] = b'@text-telemetry\n' + fn(7).encode()
    seeds['t_kenwood_udta'] = b'@kenwood-udta\n' + fb.kenwood_udta(seconds=3)[8:]
    seeds['t_riff_trailer'] = b'@riff-trailer\n' + fb.riff_trailer(seconds=3)
    seeds['t_ttad'] = b'@ttad\n' + fb.ttad(seconds=3)[16:]
    seeds['t_garmin_uuid'] = b'@garmin-uuid\n' + fb.garmin_uuid(seconds=3)[8:]
    seeds['t_insta360_file'] = b'@file\n' + ftyp + fb.insta360_trailer(seconds=3)
    seeds['t_udat_nmea'] = b'@udat\n' + fb.udat_nmea(seconds=3)[8:]
    seeds['t_udat_bracketed'] = b'@udat\n' + fb.udat_bracketed(seconds=3)[8:]
    seeds['t_text_pndm'] = b'@text-telemetry\n' + fb.pndm_record(7)
    seeds['t_text_shifted'] = b'@text-telemetry\n' + fb.shifted_text(7)
    seeds['t_camm_text'] = b'@text-telemetry\n' + camm_text_sample(7)
    seeds['t_iso6709'] = b'@iso6709\n+402646.5-0795855.1-3.5/'
    import gps_fixtures_boxes as fb
    seeds['t_gps0_plain'] = b'@gps0\n' + fb.gps0_plain(seconds=4)[8:]
    seeds['t_gps0_enciphered'] = b'@gps0\n' + fb.gps0_enciphered(seconds=2)[8:]
    seeds['t_enciphered_text'] = b'@enciphered-text\n' + fb.enciphered_text_record(5, (1, 1))
    seeds['t_file_gps0'] = b'@file\n' + ftyp + fb.gps0_plain(seconds=3)
    import gps_fixtures_accel as fa
    seeds['t_accel_3gf'] = b'@accel-3gf\n' + fa.records_3gf(seconds=2)
    seeds['t_gsen'] = b'@gsen\n' + fa.gsen_box(seconds=2)[8:]
    seeds['t_file_gsen'] = b'@file\n' + ftyp + fb.gps0_plain(seconds=2) + fa.gsen_box(seconds=2)
    seeds['t_gpmf_accl'] = b'@gpmf\n' + fa.gpmf_accl_payload(3)
    seeds['t_camm3'] = b'@camm\n' + struct.pack('<HH3f', 0, 3, 0.1, 2.4, 9.8) * 3
    seeds['t_text_gs'] = b'@text-telemetry\n' + (fb.g_text(7) + '\n' + fa.gs_line(7)).encode()
    seeds['t_riff_gsen'] = b'@riff-trailer\n' + fa.riff_gsen_chunk(seconds=2)
    seeds['t_insta360_accel'] = b'@insta360-accel\n' + struct.pack('<Q6H', 5000, 0x8000, 0x80fa, 0x83e8, 0x8000,
                                                                     0x8000, 0x8000) * 4
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


# The layout modules beside this one import it as gps_fixtures: run as a
# script, it is that module.
if __name__ == '__main__':
    sys.modules.setdefault('gps_fixtures', sys.modules[__name__])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == '--fuzz-seeds':
        make_fuzz_seeds(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == '--bench':
        make_bench(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 520)
    elif len(sys.argv) == 4 and sys.argv[1] == '--demo':
        make_demo(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 2:
        make_all(sys.argv[1])
    else:
        sys.exit(__doc__)
