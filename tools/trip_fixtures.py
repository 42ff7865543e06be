#!/usr/bin/env python3
"""Writes the trip fixtures: a dash cam's card with one drive cut into clips.

  trip_fixtures.py OUTDIR
  trip_fixtures.py --bench OUTDIR COUNT SECONDS   COUNT clips of SECONDS each,
                                                 red and blue in turn, for bench/trip

OUTDIR/card/ holds three front clips of CLIP_SECONDS each, named as the most
common cameras name them (2024_0309_143000_F.MP4, ...), each carrying its
part of the known drive of gps_fixtures.py as one freeGPS block per second,
and a rear clip beside the first (..._R.MP4). Each clip's picture is one flat
colour, so a screenshot tells which clip is on screen: red, green, blue, and
yellow for the rear. OUTDIR/empty/ is a folder with no video.

OUTDIR/drives/ is a card of three drives on two days, for the drives list:
two clips at 14:30:00Z on 2024-03-09 (red, green), one kept by the camera
after a bump in Event/ at 16:05:00Z (blue), and one at 09:15:00Z the next
day (yellow), each a piece of the known drive with its GPS clock moved.
"""
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location('gps_fixtures', os.path.join(HERE, 'gps_fixtures.py'))
gps = importlib.util.module_from_spec(spec)
spec.loader.exec_module(gps)

CLIP_SECONDS = 4
FPS = 10
# (file name, colour, first second of the drive it holds)
CLIPS = [
    ('2024_0309_143000_F.MP4', 'red', 0),
    ('2024_0309_143004_F.MP4', 'green', CLIP_SECONDS),
    ('2024_0309_143008_F.MP4', 'blue', 2 * CLIP_SECONDS),
    ('2024_0309_143000_R.MP4', 'yellow', 0),
]
# The drive's seconds with a moving vehicle, so the trace has length.
DRIVE_OFFSET = 10


def make_clip(dst, colour, first, tmp):
    src = os.path.join(tmp, os.path.basename(dst) + '.src.mp4')
    gps.ffmpeg('-f', 'lavfi', '-i', 'color=c=%s:size=160x120:rate=%d:duration=%d' % (colour, FPS, CLIP_SECONDS),
               '-c:v', 'mpeg4', '-q:v', '5', '-g', str(FPS), src)
    gps.novatek_interleaved(src, dst, lambda t: gps.novatek_1j(DRIVE_OFFSET + first + t, False))
    os.remove(src)


# (folder below drives/, file name, colour, first second of the drive, its UTC)
DRIVES = [
    ('', '2024_0309_143000_F.MP4', 'red', 0, (2024, 3, 9, 14, 30, 0)),
    ('', '2024_0309_143004_F.MP4', 'green', CLIP_SECONDS, (2024, 3, 9, 14, 30, 4)),
    ('Event', '2024_0309_160500_F.MP4', 'blue', 0, (2024, 3, 9, 16, 5, 0)),
    ('', '2024_0310_091500_F.MP4', 'yellow', 0, (2024, 3, 10, 9, 15, 0)),
]


def moved_clock(block, utc, t):
    """The Novatek block with its date and time set to utc plus t seconds."""
    y, mo, d, h, mi, s = utc
    total = h * 3600 + mi * 60 + s + int(t)
    b = bytearray(block)
    struct.pack_into('<6I', b, 0x30, total // 3600, (total // 60) % 60, total % 60, y - 2000, mo, d)
    return bytes(b)


def make_drive_clip(dst, colour, first, utc, tmp):
    src = os.path.join(tmp, os.path.basename(dst) + '.src.mp4')
    gps.ffmpeg('-f', 'lavfi', '-i', 'color=c=%s:size=160x120:rate=%d:duration=%d' % (colour, FPS, CLIP_SECONDS),
               '-c:v', 'mpeg4', '-q:v', '5', '-g', str(FPS), src)
    gps.novatek_interleaved(src, dst, lambda t: moved_clock(
        gps.novatek_1j(DRIVE_OFFSET + first + t, False), utc, t))
    os.remove(src)


def main(out):
    card = os.path.join(out, 'card')
    tmp = os.path.join(out, 'tmp')
    for d in (card, tmp, os.path.join(out, 'empty')):
        os.makedirs(d, exist_ok=True)
    with open(os.path.join(out, 'empty', 'notes.txt'), 'w') as f:
        f.write('no video here\n')
    for name, colour, first in CLIPS:
        make_clip(os.path.join(card, name), colour, first, tmp)
    for folder, name, colour, first, utc in DRIVES:
        d = os.path.join(out, 'drives', folder)
        os.makedirs(d, exist_ok=True)
        make_drive_clip(os.path.join(d, name), colour, first, utc, tmp)
    os.rmdir(tmp)
    with open(os.path.join(out, 'trip_fixtures.stamp'), 'w') as f:
        f.write('ok\n')


def bench(out, count, seconds):
    """COUNT clips of SECONDS, one a minute of the camera's clock apart in
    name and GPS time, so they make one trip; colours alternate."""
    global CLIP_SECONDS
    CLIP_SECONDS = seconds
    tmp = os.path.join(out, 'tmp')
    os.makedirs(tmp, exist_ok=True)
    for i in range(count):
        start = i * seconds
        h, m, s = 14 + (30 * 60 + start) // 3600, (30 + start // 60) % 60, start % 60
        name = '2024_0309_%02d%02d%02d_F.MP4' % (h, m, s)
        dst = os.path.join(out, name)
        if not os.path.exists(dst):
            src = os.path.join(tmp, name + '.src.mp4')
            gps.ffmpeg('-f', 'lavfi', '-i', 'color=c=%s:size=160x120:rate=%d:duration=%d'
                       % ('red' if i % 2 == 0 else 'blue', FPS, seconds),
                       '-c:v', 'mpeg4', '-q:v', '5', '-g', str(FPS), src)
            gps.novatek_interleaved(src, dst, lambda t, s0=start: gps.novatek_1j((s0 + t) % gps.DURATION, False))
            os.remove(src)
    os.rmdir(tmp)


if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == '--bench':
        bench(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) == 2:
        main(sys.argv[1])
    else:
        sys.exit(__doc__)
