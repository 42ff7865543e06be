#!/usr/bin/env bash
# Seek latency: from the seek command to the new picture on screen, paused, on
# 60 s 1080p30 H.264 clips with a key frame every 1 s and every 8 s: 20 random
# absolute seeks, 20 "+5 s" steps, the same 20 targets as scrubbing seeks (to the
# key frame at or before, beside mpv's "absolute+keyframes") and 20 steps one
# picture back (beside mpv's "frame-back-step") each, the engine beside mpv --hr-seek=yes
# (driven through its JSON IPC socket) in the same run, under Xvfb. Each plan runs
# twice, the two players taking turns, so that a change in the machine's load
# falls on both; the figures are over both runs (40 seeks).
#   bench/seek.sh [BUILD_DIR]
# Prints per clip and plan "wayloom MODE: median M ms, worst W ms, exact E/N" and
# the same for mpv. Aim: median no slower than mpv's, every landing exact (the
# landed picture's time stamp is the first at or after the target).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
source bench/common.sh
bench_media "$build" seek_bench
bench=$(realpath "$build/bench/seek_bench")
export SDL_AUDIODRIVER=dummy
# The same 20 targets for both players (fixed seed), within the clip.
targets=$(python3 -c 'import random; r = random.Random(20261231); print(" ".join(str(r.randrange(0, 59000)) for _ in range(20)))')
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
for name in h264_1080p30_60s.mp4 h264_1080p30_60s_gop8s.mp4; do
  clip=$(realpath "$media/$name")
  frames="$media/${name%.mp4}.frames"
  [ -f "$frames" ] || ffprobe -v error -select_streams v:0 -show_entries packet=pts_time \
    -of csv=p=0 "$clip" | sort -g > "$frames"
  keys="$media/${name%.mp4}.keys"
  [ -f "$keys" ] || ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,flags \
    -of csv=p=0 "$clip" | awk -F, '$2 ~ /K/ {print $1}' | sort -g > "$keys"
  echo "== $name"
  for plan in "absolute $targets" "step 20" "keyframe $keys $targets" "back 20"; do
    mode=${plan%% *}
    tests/with_display.sh bash -c "
      for turn in 1 2; do
        '$bench' '$clip' '$frames' $plan | tee -a '$runs/wayloom-$mode-$name'
        python3 bench/seek_mpv.py '$clip' '$frames' $plan | tee -a '$runs/mpv-$mode-$name'
      done
    "
    for who in wayloom mpv; do
      python3 - "$runs/$who-$mode-$name" "$who" "$mode" <<'PY'
import re, statistics, sys
path, who, mode = sys.argv[1:]
seeks = [l for l in open(path) if re.search(r" (exact|WRONG) [0-9.]+ ms$", l) and not l.startswith("(")]
times = sorted(float(l.split()[-2]) for l in seeks)
exact = sum(1 for l in seeks if " exact " in l)
print("%s %s: median %.1f ms, worst %.1f ms, exact %d/%d" % (
    who, mode, statistics.median(times) if times else float("nan"), times[-1] if times else float("nan"),
    exact, len(seeks)))
PY
    done
  done
done
