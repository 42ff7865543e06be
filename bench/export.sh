#!/usr/bin/env bash
# The export beside the ffmpeg converter on the 60 s 1080p H.264 clip (with a
# camm track of GPS fixes, one a second, and G-force readings, 100 a second):
#  - the cut (wayloom --cut, packets copied, the span's fixes and readings
#    written into its own camm track and the fixes beside it) against
#    ffmpeg -ss ... -to ... -c copy of the same span, 40 s;
#  - the burned-in version (wayloom --cut ... --burn-in) against ffmpeg drawing a
#    line of the same length with drawtext and encoding with libx264 at the same
#    preset and quality, 10 s, both on the same 4 cores (taskset); once with
#    the line alone and once with the track's drawing as well (--track-map),
#    against the same ffmpeg run.
# Wall-clock seconds, best of several rounds taking turns. Aim: ratio at most 1.0.
#   bench/export.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
source bench/common.sh
bench_media "$build" wayloom
# The clip with a GPS track, so that the burned-in version has a line to draw.
clip=$media/h264_1080p30_60s_camm_accel.mp4
[ -f "$clip" ] || python3 tools/export_fixtures.py --bench "$media/h264_1080p30_60s.mp4" "$clip"
out=$(mktemp -d "$build/bench-export.XXXXXX")
trap 'rm -rf "$out"' EXIT
wayloom=$build/ui/wayloom
cores=0-3
preset=veryfast
crf=23

seconds() {  # seconds COMMAND...: wall-clock time of one run, output dropped
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}
best() { tr ' ' '\n' | grep . | sort -g | head -1; }
cat "$clip" >/dev/null   # same warm cache for both

ours=""
peer=""
for i in 1 2 3 4 5; do
  rm -f "$out"/*
  ours="$ours $(seconds "$wayloom" --cut "$clip" --from 10 --to 50 -o "$out/ours.mp4")"
  peer="$peer $(seconds ffmpeg -nostdin -y -ss 10 -to 50 -i "$clip" -c copy "$out/peer.mp4")"
done
o=$(echo "$ours" | best)
p=$(echo "$peer" | best)
echo "== cut: 40 s of 1080p30 H.264, packets copied (best of 5, taking turns)"
echo "  wayloom: $o s"
echo "  ffmpeg:  $p s"
awk -v a="$o" -v b="$p" 'BEGIN { printf "  ratio wayloom/ffmpeg: %.2f\n", a / b }'

# The peer's line: as long as ours, its time running with the picture.
line="%{pts\\:gmtime\\:1710000000\\:%Y-%m-%d %H\\\\\\:%M\\\\\\:%S} UTC+00\\\\\\:00   36 km/h   90° E   33.43720°S 70.65060°W"
vf="drawtext=text='$line':fontsize=38:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=12:x=19:y=h-th-38,format=yuv420p"
ours=""
drawn=""
peer=""
for i in 1 2 3; do
  rm -f "$out"/*
  ours="$ours $(seconds taskset -c $cores "$wayloom" --cut "$clip" --from 10 --to 20 -o "$out/ours.mp4" \
    --burn-in --preset $preset --crf $crf)"
  [ -s "$out/ours_burned.mp4" ] || { echo "the burned-in file is missing"; exit 1; }
  drawn="$drawn $(seconds taskset -c $cores "$wayloom" --cut "$clip" --from 10 --to 20 -o "$out/drawn.mp4" \
    --burn-in --track-map --preset $preset --crf $crf)"
  peer="$peer $(seconds taskset -c $cores ffmpeg -nostdin -y -ss 10 -to 20 -i "$clip" -vf "$vf" \
    -c:v libx264 -preset $preset -crf $crf -c:a copy "$out/peer.mp4")"
done
[ -s "$out/drawn_burned.mp4" ] && [ -s "$out/peer.mp4" ] || { echo "a burned-in file is missing"; exit 1; }
o=$(echo "$ours" | best)
d=$(echo "$drawn" | best)
p=$(echo "$peer" | best)
echo "== burn-in: 10 s of 1080p30, libx264 -preset $preset -crf $crf, 4 cores (best of 3, taking turns)"
echo "  wayloom: $o s (the cut, then its burned-in version)"
echo "  ffmpeg:  $p s (drawtext + libx264)"
awk -v a="$o" -v b="$p" 'BEGIN { printf "  ratio wayloom/ffmpeg: %.2f\n", a / b }'
echo "== burn-in with the track drawing: the same, --track-map"
echo "  wayloom: $d s (the line and the track's drawing)"
echo "  ffmpeg:  $p s (drawtext + libx264, the line alone)"
awk -v a="$d" -v b="$p" 'BEGIN { printf "  ratio wayloom/ffmpeg: %.2f\n", a / b }'
