#!/usr/bin/env bash
# Plays the 60 s 1080p30 H.264 clip at 8x (and 16x) under Xvfb on four cores:
# the engine (no sound, so the free clock leads) beside mpv --speed in the same
# run, and the same at 8x on the clip with key frames 8 s apart.
#   bench/speed.sh [BUILD_DIR] [CORES]
# Aim: the picture never lags the clock by more than one key-frame interval,
# with as many pictures shown as a screen takes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
cores=${2:-0-3}
source bench/common.sh
bench_media "$build" speed_bench
clip=$(realpath "$media/h264_1080p30_60s.mp4")
clip8=$(realpath "$media/h264_1080p30_60s_gop8s.mp4")
bench=$(realpath "$build/bench/speed_bench")
export SDL_AUDIODRIVER=dummy
tests/with_display.sh bash -c "
  echo 'clip: $clip (cores $cores, key frames 1 s apart)'
  for s in 8 16; do
    echo \"== \${s}x key frames 1 s apart\"
    /usr/bin/time -f 'wayloom cpu %U+%S s' taskset -c $cores '$bench' '$clip' \$s 1 2>&1 | grep -v '^ALSA'
    /usr/bin/time -f 'mpv cpu %U+%S s' python3 bench/speed_mpv.py '$clip' \$s $cores 2>&1 | grep -v '^ALSA'
  done
  echo '== 8x key frames 8 s apart'
  /usr/bin/time -f 'wayloom cpu %U+%S s' taskset -c $cores '$bench' '$clip8' 8 8 2>&1 | grep -v '^ALSA'
  /usr/bin/time -f 'mpv cpu %U+%S s' python3 bench/speed_mpv.py '$clip8' 8 $cores 2>&1 | grep -v '^ALSA'
"
ls -la /dev/null | grep -q '^c' || echo 'speed.sh: /dev/null is no longer a character device' >&2
