#!/usr/bin/env bash
# Makes the demo clip: tools/make_demo_clip.sh OUT.mp4
# A 30 s 640x360 test picture with a tone, H.264 + AAC in mp4, carrying a GPS
# track in the most common dash-cam layout (a 'gps ' index in moov and one
# freeGPS block per second in mdat, next to that second's pictures), written
# by tools/gps_fixtures.py from its known drive.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
mkdir -p "$(dirname "$out")"
tmp="$out.tmp.mp4"
tmp_gps="$out.tmp-gps.mp4"
trap 'rm -f "$tmp" "$tmp_gps"' EXIT
# No +faststart: the GPS writer inserts blocks into mdat, which needs moov last.
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=640x360:rate=30:duration=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k \
  "$tmp"
python3 "$here/gps_fixtures.py" --demo "$tmp" "$tmp_gps"
mv "$tmp_gps" "$out"
