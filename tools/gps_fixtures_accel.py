"""Accelerometer fixtures for tools/gps_fixtures.py: one known G-sensor signal
(known_accel.csv, in g, on the video's clock) stored in the layouts that carry
readings beside their GPS. Each function writes one clip or returns the bytes
of one box, record or block."""
import math
import os
import struct

import gps_fixture_drive as g
import gps_fixtures_boxes as fb
import gps_fixtures_freegps as fv
from gps_fixture_drive import G, accel_at  # noqa: F401 (the signal, as this module's)

def write_known(out, rate=20):
    with open(os.path.join(out, 'known_accel.csv'), 'w') as f:
        f.write('time_s,x_g,y_g,z_g\n')
        for k in range(g.DURATION * rate):
            t = k / rate
            f.write('%.3f,%.6f,%.6f,%.6f\n' % ((t,) + accel_at(t)))


# ---------------------------------------------------------------- GPMF

ACCL_RATE = 20
ACCL_SCALE = 418   # counts per m/s², as the cameras write it


def accl_stream(sec):
    """STRM { STNM, SCAL, ACCL } with ACCL_RATE samples of second sec."""
    recs = b''
    for k in range(ACCL_RATE):
        a = accel_at(sec + k / ACCL_RATE)
        recs += struct.pack('>3h', *(round(v * G * ACCL_SCALE) for v in a))
    items = g.klv(b'STNM', b'c', 1, 13, b'Accelerometer')
    items += g.klv(b'SCAL', b's', 2, 1, struct.pack('>h', ACCL_SCALE))
    items += g.klv(b'ACCL', b's', 6, ACCL_RATE, recs)
    return g.klv(b'STRM', b'\0', 1, len(items), items)


def gpmf_accl_payload(sec):
    """The GPS5 payload of that second with an accelerometer stream in its DEVC."""
    p = g.gpmf_payload(sec, False)
    devc_body = p[8:] + accl_stream(sec)
    return g.klv(b'DEVC', b'\0', 1, len(devc_body), devc_body)


def make_gpmf_accl(base, dst, tmp):
    payloads = [gpmf_accl_payload(sec) for sec in range(g.DURATION)]
    size = 64
    while size < max(len(p) for p in payloads):
        size *= 2
    raw = os.path.join(tmp, 'gpmf_accl.bin')
    with open(raw, 'wb') as f:
        for p in payloads:
            f.write(p + b'\0' * (size - len(p)))
    g.ffmpeg('-i', base, '-f', 'data', '-raw_packet_size', str(size), '-i', raw, '-map', '0:v', '-map', '1:0',
             '-c', 'copy', '-tag:d', 'gpmd', '-bsf:d', 'setts=ts=N*1000:duration=1000:time_base=1/1000',
             '-f', 'mov', dst)


# ---------------------------------------------------------------- camm

CAMM_RATE = 10


def make_camm3(base, dst, tmp):
    """A camm track of type 3 records only, one 16-byte sample every 0.1 s."""
    raw = os.path.join(tmp, 'camm3.bin')
    with open(raw, 'wb') as f:
        for k in range(g.DURATION * CAMM_RATE):
            a = accel_at(k / CAMM_RATE)
            f.write(struct.pack('<HH3f', 0, 3, *(v * G for v in a)))
    tmp_mov = os.path.join(tmp, 'camm3.mov')
    g.ffmpeg('-i', base, '-f', 'data', '-raw_packet_size', '16', '-i', raw, '-map', '0:v', '-map', '1:0',
             '-c', 'copy', '-tag:d', 'gpmd', '-bsf:d', 'setts=ts=N*100:duration=100:time_base=1/1000',
             '-f', 'mov', tmp_mov)
    data = open(tmp_mov, 'rb').read()
    moov = data.rfind(b'moov')
    with open(dst, 'wb') as f:
        f.write(data[:moov] + data[moov:].replace(b'gpmd', b'camm'))


# ---------------------------------------------------------------- 3gf

def records_3gf(rate=10, seconds=g.DURATION):
    """10-byte records: u32 BE ms, i16 BE x, y, z in tenths of g; an end mark."""
    out = b''
    for k in range(seconds * rate):
        t = k / rate
        out += struct.pack('>I3h', round(t * 1000), *(round(v * 10) for v in accel_at(t)))
    return out + b'\xff' * 10


def blackvue_box_3gf(start_ms):
    """The Pittasoft 'free' container with a '3gf ' sub-box after its 'gps '."""
    box = g.blackvue_box(start_ms)
    sub = box[8:] + struct.pack('>I4s', 8 + len(records_3gf()), b'3gf ') + records_3gf()
    return struct.pack('>I4s', 8 + len(sub), b'free') + sub


# ---------------------------------------------------------------- gsen

GSEN_RATE = 5


def gsen_box(seconds=g.DURATION):
    """3-byte records of i8 x, y, z in 1/16 g, five a second, no time."""
    recs = b''
    for k in range(seconds * GSEN_RATE):
        recs += struct.pack('3b', *(round(v * 16) for v in accel_at(k / GSEN_RATE)))
    return struct.pack('>I4s', 8 + len(recs), b'gsen') + recs


def riff_gsen_chunk(seconds=g.DURATION, rate=10):
    """The trailer's gsen chunk: "AITS", i8 x, y, z in 1/24 g, a byte, u32 LE ms;
    4 bytes more than its records, as the gps0 chunk."""
    recs = b''
    for k in range(seconds * rate):
        t = k / rate
        recs += b'AITS' + struct.pack('<3bBI', *(round(v * 24) for v in accel_at(t)), 0xff, round(t * 1000))
    recs += b'\0' * 4
    return b'gsen' + struct.pack('<I', len(recs)) + recs


# ---------------------------------------------------------------- text lines

def gs_line(t):
    """"$GS:x,y,z" as the camera writes it: raw counts its player calibrates."""
    x, y, z = accel_at(t)
    return '$GS:%d,%d,%d' % (round(z * 1000) + 3708, round(x * 1000) - 2432, round(y * 1000) - 361)


def begin_gsensor_line(t):
    return '$BEGINGSENSOR:%+.3f:%+.3f:%+.3f' % accel_at(t)


# ---------------------------------------------------------------- variants placed elsewhere

def encrypted_ascii_far(t):
    """The encrypted-ASCII freeGPS record with its accelerometer at +173 of
    the text instead of +65."""
    b = bytearray(fv.encrypted_ascii(t))
    text = bytearray(c ^ 0xAA for c in b[18:18 + 0x101])
    text[65:77] = b'\0' * 12
    text[173:185] = b''.join(b'%+04d' % round(a * 100) for a in accel_at(t))
    b[18:18 + 0x101] = bytes(c ^ 0xAA for c in text)
    return bytes(b)


def sky_sample(t, size=512):
    """The enciphered text record in its other form (aa aa at 4, one reading
    at 0xAD), as a 'gpmd' sample."""
    rec = bytearray(c ^ 0xAA for c in fb.enciphered_text_record(t, (1, 1), 311, void=t in g.VOID))
    rec[0:8] = b'\xaa\xaa\0\0\0\0\xfe\xfe'
    rec[65:125] = b'\0' * 60
    rec[0xAD:0xB9] = b''.join(b'%+04d' % round(a * 100) for a in accel_at(t))
    rec = bytes(c ^ 0xAA for c in rec)
    return rec + b'\0' * (size - len(rec))


def make_all(base, out):
    write_known(out)
    tmp = os.path.join(out, 'tmp')
    make_gpmf_accl(base, os.path.join(out, 'gpmf_accl.mp4'), tmp)
    make_camm3(base, os.path.join(out, 'camm3.mp4'), tmp)
    with open(os.path.join(out, 'accel_3gf_box.mp4'), 'wb') as f:
        f.write(open(base, 'rb').read())
        f.write(blackvue_box_3gf(1709994600000))
    g.novatek_appended(base, os.path.join(out, 'freegps_encrypted_far.mp4'),
                       [None if t in g.VOID else encrypted_ascii_far(t) for t in range(g.DURATION)])
    # exiftool reads that form in a text track only.
    g.make_text_patched(base, os.path.join(out, 'text_enciphered_sky.mov'), lambda t: sky_sample(t, 311), tmp)
    g.make_text_patched(base, os.path.join(out, 'text_enciphered.mov'),
                        lambda t: fb.enciphered_text_record(t, (1, 1), 311), tmp)
    g.make_text_forms(base, os.path.join(out, 'text_g_gs.mov'),
                      lambda t: fb.g_text(t, (-1, -1)) + '\n' + gs_line(t), tmp)
    g.make_text_forms(base, os.path.join(out, 'nmea_gsensor.mov'),
                      lambda t: '\n'.join(g.nmea_lines(t) + [begin_gsensor_line(t)]), tmp)
    with open(os.path.join(out, 'gsen_box.mp4'), 'wb') as f:
        f.write(open(base, 'rb').read() + fb.gps0_plain() + gsen_box())
    with open(os.path.join(out, 'gsen_trailer.mp4'), 'wb') as f:
        f.write(open(base, 'rb').read() + fb.riff_trailer() + riff_gsen_chunk())
    # The sidecar shared by the front and rear clips, as the .gps one is.
    for name in ('pitta_20240309_143000_NF.mp4', 'pitta_20240309_143000_NR.mp4'):
        assert os.path.exists(os.path.join(out, name))
    with open(os.path.join(out, 'pitta_20240309_143000_N.3gf'), 'wb') as f:
        f.write(records_3gf())
