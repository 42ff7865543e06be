#!/usr/bin/env bash
# Decode-and-convert throughput of the engine beside the ffmpeg converter on the
# same clips, both with automatic decoder threads.
#   bench/decode.sh [BUILD_DIR]
# Aim: ratio at least 0.9; the 2160p clip faster than real time (30 frames/s).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target decode_bench >/dev/null
media=$build/bench-media
bash tools/make_media_fixtures.sh --bench "$media"

best() { sort -g | tail -1; }
for clip in h264_1080p30_10s.mp4 hevc_2160p30_5s.mp4; do
  file=$media/$clip
  cat "$file" >/dev/null   # same warm cache for both
  # Best of three runs each, so a busy machine disturbs the ratio less.
  ours_fps=$(for i in 1 2 3; do "$build/bench/decode_bench" "$file" | awk '{print $(NF-1)}'; done | best)
  # -threads 0: automatic, the engine's setting.
  peer_fps=$(for i in 1 2 3; do
    log=$(ffmpeg -hide_banner -nostdin -benchmark -threads 0 -i "$file" -pix_fmt yuv420p -f null - 2>&1)
    frames=$(echo "$log" | tr '\r' '\n' | grep -o 'frame= *[0-9]*' | tail -1 | grep -o '[0-9]*$')
    rtime=$(echo "$log" | grep -o 'rtime=[0-9.]*' | tail -1 | cut -d= -f2)
    awk -v f="$frames" -v t="$rtime" 'BEGIN { printf "%.1f\n", f / t }'
  done | best)
  echo "== $clip (best of 3)"
  echo "  wayloom: $ours_fps frames/s (decode + conversion to YUV 4:2:0)"
  echo "  ffmpeg:  $peer_fps frames/s"
  awk -v a="$ours_fps" -v b="$peer_fps" 'BEGIN { printf "  ratio wayloom/ffmpeg: %.2f\n", a / b }'
done
