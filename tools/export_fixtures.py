#!/usr/bin/env python3
"""Writes the export fixtures: export_fixtures.py OUTDIR

  with_track.mp4  20 s of H.264 (25 fps, a key frame every 2 s, B-frames) with
                  AAC sound and a camm track of the known drive of
                  gps_fixtures.py (type 6, one fix a second, seconds 0..19)
  with_accel.mp4  the same picture and sound with a camm track of fixes and
                  G-force: a sample every 0.1 s holding a type 3 reading (the
                  known signal of gps_fixtures_accel.py) and, on whole seconds,
                  the type 6 fix of the known drive after it
  no_track.mp4    the same picture and sound without a track
  pcm.mov         MPEG-4 video with PCM sound, which MP4 cannot carry
  gap.mp4         12 s of H.264 at 25 fps whose pictures after 6 s come one
                  frame late (a gap of 40 ms, as at a cut's join): its
                  average frame rate is below its rate

export_fixtures.py --bench SRC DST   SRC with a camm track of the known drive
                                      (one fix a second) and G-force readings
                                      (100 a second) added, as DST
"""
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location('gps_fixtures', os.path.join(HERE, 'gps_fixtures.py'))
gps = importlib.util.module_from_spec(spec)
spec.loader.exec_module(gps)
sys.modules['gps_fixtures'] = gps
sys.path.insert(0, HERE)
import gps_fixtures_accel as accel  # noqa: E402

SECONDS = 20


def with_camm(src, dst, seconds):
    """`src` with a camm type 6 track, one fix a second for `seconds`."""
    raw = dst + '.camm.bin'
    with open(raw, 'wb') as f:
        for t in range(seconds):
            f.write(gps.camm_sample(t, 6, 64))
    tmp = dst + '.tmp.mov'
    gps.ffmpeg('-i', src, '-f', 'data', '-raw_packet_size', '64', '-i', raw, '-map', '0:v', '-map', '0:a?',
               '-map', '1:0', '-c', 'copy', '-tag:d', 'gpmd',
               '-bsf:d', 'setts=ts=N*1000:duration=1000:time_base=1/1000', '-f', 'mov', tmp)
    data = open(tmp, 'rb').read()
    moov = data.rfind(b'moov')
    with open(dst, 'wb') as f:
        f.write(data[:moov] + data[moov:].replace(b'gpmd', b'camm'))
    os.remove(tmp)
    os.remove(raw)


def with_camm_accel(src, dst, seconds, rate=10):
    """`src` with a camm track of readings at `rate` Hz and a fix a second: every
    sample an 80-byte type 3 record and either the fix or zero padding."""
    raw = dst + '.camm.bin'
    with open(raw, 'wb') as f:
        for k in range(seconds * rate):
            t = k / rate
            rec = struct.pack('<HH3f', 0, 3, *(v * accel.G for v in accel.accel_at(t)))
            rec += gps.camm_sample(k // rate, 6, 64) if k % rate == 0 else b''
            f.write(rec + b'\0' * (80 - len(rec)))
    tmp = dst + '.tmp.mov'
    step = 1000 // rate
    gps.ffmpeg('-i', src, '-f', 'data', '-raw_packet_size', '80', '-i', raw, '-map', '0:v', '-map', '0:a?',
               '-map', '1:0', '-c', 'copy', '-tag:d', 'gpmd',
               '-bsf:d', 'setts=ts=N*%d:duration=%d:time_base=1/1000' % (step, step), '-f', 'mov', tmp)
    data = open(tmp, 'rb').read()
    moov = data.rfind(b'moov')
    with open(dst, 'wb') as f:
        f.write(data[:moov] + data[moov:].replace(b'gpmd', b'camm'))
    os.remove(tmp)
    os.remove(raw)


def main(out):
    os.makedirs(out, exist_ok=True)
    base = os.path.join(out, 'no_track.mp4')
    gps.ffmpeg('-f', 'lavfi', '-i', 'testsrc2=size=320x240:rate=25:duration=%d' % SECONDS,
               '-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=44100:duration=%d' % SECONDS,
               '-c:v', 'libx264', '-preset', 'veryfast', '-pix_fmt', 'yuv420p', '-g', '50', '-bf', '2',
               '-sc_threshold', '0', '-c:a', 'aac', '-b:a', '64k', base)
    with_camm(base, os.path.join(out, 'with_track.mp4'), SECONDS)
    with_camm_accel(base, os.path.join(out, 'with_accel.mp4'), SECONDS)
    gps.ffmpeg('-f', 'lavfi', '-i', 'testsrc2=size=160x120:rate=10:duration=4', '-f', 'lavfi', '-i',
               'sine=duration=4', '-c:v', 'mpeg4', '-c:a', 'pcm_s16le', os.path.join(out, 'pcm.mov'))
    gps.ffmpeg('-f', 'lavfi', '-i', 'testsrc2=size=160x120:rate=25:duration=12',
               '-vf', "setpts='PTS+if(gte(N,150),1/(25*TB),0)'", '-c:v', 'libx264', '-preset', 'veryfast',
               '-pix_fmt', 'yuv420p', '-g', '25', '-fps_mode', 'passthrough', os.path.join(out, 'gap.mp4'))
    with open(os.path.join(out, 'export_fixtures.stamp'), 'w') as f:
        f.write('ok\n')


if __name__ == '__main__':
    if sys.argv[1] == '--bench':
        with_camm_accel(sys.argv[2], sys.argv[3], 60, rate=100)
    else:
        main(sys.argv[1])
