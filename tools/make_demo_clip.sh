#!/usr/bin/env bash
# Makes the demo clip: tools/make_demo_clip.sh OUT.mp4
# A 30 s 640x360 test picture with a tone, H.264 + AAC in mp4.
set -euo pipefail
out=$1
mkdir -p "$(dirname "$out")"
tmp="$out.tmp.mp4"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=640x360:rate=30:duration=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k \
  -movflags +faststart "$tmp"
mv "$tmp" "$out"
