#!/usr/bin/env python3
"""Writes the MPEG transport-stream GPS fixtures: the known drive of
gps_fixtures.py, once a second, as PES packets of a PID that no program map
lists (0x0300), the way dash cams that record .TS files keep their track:

  ts_novatek.ts   the freeGPS record without its 16-byte block header
                  (u32 h, m, s, year-2000, month, day, then 'A', N|S, E|W
                  and f32 ddmm lat, lon, knots, course, i32 1/256 g accel)
  ts_innovv.ts    32-byte records 'A', N|S, E|W, NUL, f32 ddmm lat, lon,
                  knots, course, i32 accel as stored
  ts_gpsinfo.ts   text: "$GPSINFO,flags,YYYY.MM.DD HH:MM:SS,ddmm.mmmmm,
                  dddmm.mmmmm,km/h,?,course,0,0" and two "$GSNRINFO,x,y,z"
                  lines (g) per second

  ts_gps_fixtures.py OUTDIR

Each packet's PTS is the video's first PTS plus the fix's second, so fix t
belongs to the picture at t s.
"""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gps_fixtures as g  # noqa: E402
import gps_fixtures_accel as fa  # noqa: E402

GPS_PID = 0x0300
SECONDS = 60


def make_video(path):
    subprocess.run(['ffmpeg', '-nostdin', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                    'testsrc2=size=160x120:rate=10', '-t', str(SECONDS), '-c:v', 'libx264',
                    '-preset', 'veryfast', '-pix_fmt', 'yuv420p', '-g', '10', '-f', 'mpegts',
                    path], check=True)


def pes_pts(payload):
    """The PTS of a PES that starts in this packet payload, or None."""
    if len(payload) < 14 or payload[0:3] != b'\0\0\1' or not payload[7] & 0x80:
        return None
    p = payload[9:14]
    return (((p[0] >> 1) & 7) << 30) | (p[1] << 22) | ((p[2] >> 1) << 15) | (p[3] << 7) | (p[4] >> 1)


def packets_of(data):
    for i in range(0, len(data) - 187, 188):
        yield data[i:i + 188]


def payload_of(pkt):
    afc = (pkt[3] >> 4) & 3
    if afc == 1:
        return pkt[4:]
    if afc == 3:
        return pkt[5 + pkt[4]:]
    return b''


def encode_pts(pts):
    return bytes([0x21 | ((pts >> 29) & 0x0E), (pts >> 22) & 0xFF, 0x01 | ((pts >> 14) & 0xFE),
                  (pts >> 7) & 0xFF, 0x01 | ((pts << 1) & 0xFE)])


def gps_packets(data, pts, counter):
    """TS packets carrying one PES (private stream 1) of `data` at `pts`."""
    header = bytes([0x80, 0x80, 5]) + encode_pts(pts)
    pes = b'\0\0\1\xbd' + struct.pack('>H', len(header) + len(data)) + header + data
    out = []
    first = True
    while pes:
        chunk, pes = pes[:184], pes[184:]
        head = bytes([0x47, (0x40 if first else 0) | (GPS_PID >> 8), GPS_PID & 0xFF])
        if len(chunk) < 184:
            # Adaptation field stuffing fills the last packet.
            stuff = 184 - len(chunk) - 1
            af = bytes([stuff]) + (bytes([0]) + b'\xff' * (stuff - 1) if stuff > 0 else b'')
            pkt = head + bytes([0x30 | counter[0]]) + af + chunk
        else:
            pkt = head + bytes([0x10 | counter[0]]) + chunk
        assert len(pkt) == 188
        counter[0] = (counter[0] + 1) & 15
        out.append(pkt)
        first = False
    return out


def inject(src, dst, payload_at):
    """Copies `src` with payload_at(k) inserted before the first video PES at
    or after second k."""
    data = open(src, 'rb').read()
    packets = list(packets_of(data))
    video_pid = None
    first_pts = None
    for pkt in packets:
        pid = ((pkt[1] & 0x1F) << 8) | pkt[2]
        if pkt[1] & 0x40 and pid not in (0, 0x1000, 0x11):
            pts = pes_pts(payload_of(pkt))
            if pts is not None and payload_of(pkt)[3] == 0xE0:
                video_pid = pid
                first_pts = pts if first_pts is None else min(first_pts, pts)
    assert video_pid is not None
    out = bytearray()
    counter = [0]
    k = 0
    for pkt in packets:
        pid = ((pkt[1] & 0x1F) << 8) | pkt[2]
        if pid == video_pid and pkt[1] & 0x40:
            pts = pes_pts(payload_of(pkt))
            while k < SECONDS and pts is not None and pts >= first_pts + k * 90000:
                for gp in gps_packets(payload_at(k), first_pts + k * 90000, counter):
                    out += gp
                k += 1
        out += pkt
    with open(dst, 'wb') as f:
        f.write(out)


def novatek(t):
    # The A119-style block of the MP4 fixtures, less its box header.
    return g.novatek_1c(t, 128)[16:]


def innovv(t):
    lat, lon = g.at(t)
    v, hdg, _ = g.motion(t)
    rec = b'A' + (b'S' if lat < 0 else b'N') + (b'W' if lon < 0 else b'E') + b'\0'
    rec += struct.pack('<4f3i', g.ddmm(lat), g.ddmm(lon), v / g.KNOT, hdg, t % 7 - 3, 1, -(t % 3))
    return rec


def gpsinfo(t):
    lat, lon = g.at(t)
    v, hdg, _ = g.motion(t)
    y, mo, d, h, mi, s = g.utc_parts(t)
    text = '$GPSINFO,0x0004,%04d.%02d.%02d %02d:%02d:%02d,%.5f,%.5f,%.1f,51,%.0f,0,0,\r' % (
        y, mo, d, h, mi, s, g.ddmm(lat), g.ddmm(lon), v * 3.6, hdg)
    for half in (0.0, 0.5):
        ax, ay, az = fa.accel_at(t + half)
        text += '$GSNRINFO,%.2f,%.2f,%.2f\r' % (ax, ay, az)
    return text.encode() + b'\0'


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    base = os.path.join(outdir, 'ts_base.tmp.ts')
    make_video(base)
    for name, payload in (('ts_novatek.ts', novatek), ('ts_innovv.ts', innovv),
                          ('ts_gpsinfo.ts', gpsinfo)):
        inject(base, os.path.join(outdir, name), payload)
    os.remove(base)
    open(os.path.join(outdir, 'ts_gps_fixtures.stamp'), 'w').close()


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
