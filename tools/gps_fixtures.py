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
import os
import struct
import sys

# The modules beside this one, also when it is loaded from elsewhere by path.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gps_fixture_drive import *  # noqa: E402,F401,F403 (the drive and its writers, used by name here)
import gps_fixtures_accel as fa  # noqa: E402
import gps_fixtures_boxes as fb  # noqa: E402
import gps_fixtures_freegps as fv  # noqa: E402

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
    fa.make_all(base, out)
    shutil.rmtree(tmp)
    with open(os.path.join(out, 'gps_fixtures.stamp'), 'w') as f:
        f.write('ok\n')


def make_freegps_variants(base, out):
    """The other freeGPS record variants: listed by an index (one block a
    second, void seconds without a block), and index-less ones found by the
    mdat scan (32 KiB blocks for the first SCAN_SECONDS, as in novatek_scan)."""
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
    seeds['t_gps0_plain'] = b'@gps0\n' + fb.gps0_plain(seconds=4)[8:]
    seeds['t_gps0_enciphered'] = b'@gps0\n' + fb.gps0_enciphered(seconds=2)[8:]
    seeds['t_enciphered_text'] = b'@enciphered-text\n' + fb.enciphered_text_record(5, (1, 1))
    seeds['t_file_gps0'] = b'@file\n' + ftyp + fb.gps0_plain(seconds=3)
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
