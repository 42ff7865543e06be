#!/usr/bin/env bash
# Picture/sound sync: the 60 s flash-and-beep clip (a white picture and a 40 ms
# beep together at every whole second) played once per clock mode under Xvfb,
# through SDL's disk audio driver paced at real time (one 1024-sample buffer per
# 23 ms, written to /dev/null).
#   bench/av_sync.sh [BUILD_DIR] [MODES]   (MODES: sync values, default 012)
# Prints per mode "sync N (...): median M ms, worst W ms, K flashes", where the
# offset is beep heard - flash shown; then a "wayloom:" summary line (sync 0).
# Aim: |median| under 15 ms, worst under 40 ms in every mode.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
modes=${2:-012}
source bench/common.sh
bench_media "$build" av_sync_bench
clip=$(realpath "$media/flash_beep_60s.mp4")
bench=$(realpath "$build/bench/av_sync_bench")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=23
unset SDL_AUDIO_CHANNELS
echo "clip: $clip"
tests/with_display.sh "$bench" "$clip" "$modes"
