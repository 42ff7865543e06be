#!/usr/bin/env bash
# Decode-and-convert throughput of the engine beside the ffmpeg converter on the
# same clips, both with automatic decoder threads.
#   bench/decode.sh [BUILD_DIR]
# Aim: ratio at least 0.95 on both clips; the 2160p clip faster than real time
# (30 frames/s).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
source bench/common.sh
bench_media "$build" decode_bench

rounds=5
peer_fps() {
  # -threads 0: automatic, the engine's setting.
  local log frames rtime
  log=$(ffmpeg -hide_banner -nostdin -benchmark -threads 0 -i "$1" -pix_fmt yuv420p -f null - 2>&1)
  frames=$(echo "$log" | tr '\r' '\n' | grep -o 'frame= *[0-9]*' | tail -1 | grep -o '[0-9]*$')
  rtime=$(echo "$log" | grep -o 'rtime=[0-9.]*' | tail -1 | cut -d= -f2)
  awk -v f="$frames" -v t="$rtime" 'BEGIN { printf "%.1f\n", f / t }'
}
best() { tr ' ' '\n' | grep . | sort -g | tail -1; }
for clip in h264_1080p30_10s.mp4 hevc_2160p30_5s.mp4; do
  file=$media/$clip
  cat "$file" >/dev/null   # same warm cache for both
  # Best of several rounds each, the two taking turns within every round, so that
  # a burst of load on a busy machine falls on both alike.
  ours=""
  peer=""
  for i in $(seq $rounds); do
    ours="$ours $("$build/bench/decode_bench" "$file" | awk '{print $(NF-1)}')"
    peer="$peer $(peer_fps "$file")"
  done
  ours_fps=$(echo "$ours" | best)
  peer_fps=$(echo "$peer" | best)
  echo "== $clip (best of $rounds, taking turns)"
  echo "  wayloom: $ours_fps frames/s (decode + copy or conversion into YUV 4:2:0)"
  echo "  ffmpeg:  $peer_fps frames/s"
  awk -v a="$ours_fps" -v b="$peer_fps" 'BEGIN { printf "  ratio wayloom/ffmpeg: %.2f\n", a / b }'
done
