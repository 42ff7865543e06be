#!/usr/bin/env bash
# Start-up time: from process start to the first picture on screen, for
# `wayloom FILE` on a 1080p clip, beside `mpv --no-config --vo=x11 --frames=1
# FILE` in the same run (mpv with --keep-open, so its one frame stays on screen
# long enough to be seen), on a private Xvfb server.
#   bench/startup.sh [BUILD_DIR] [RUNS]
# Aim: no slower than mpv (ratio <= 1), and under 300 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
runs=${2:-7}
source bench/common.sh
bench_configure "$build"
cmake --build "$build" --target wayloom wayloom_map_pages startup_probe >/dev/null
build=$(realpath "$build")
out=$build/bench-startup
mkdir -p "$out"
probe=$build/bench/startup_probe
clip=$out/magenta_1080p30.mp4
if [ ! -f "$clip" ]; then
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=magenta:s=1920x1080:r=30:d=3" \
    -f lavfi -i "sine=frequency=440:duration=3" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
    -c:a aac -shortest "$clip"
fi
# A copy of the program with its map pages in res/ beside it, the tile
# service off, so the run never waits on the internet.
pages=$out/pages
rm -rf "$pages" && mkdir -p "$pages" && cp -r "$build/ui/res" "$pages/res" && cp "$build/ui/wayloom" "$pages/wayloom"
sed -i 's|tileUrl: "[^"]*"|tileUrl: ""|' "$pages/res/getscript.htm"
export SDL_AUDIODRIVER=dummy
cd "$pages"
"$root/tests/with_display.sh" bash -c "
  echo 'clip: $clip, $runs runs each'
  echo 'wayloom:'
  '$probe' $runs -- '$pages/wayloom' '$clip' | tee '$out/wayloom.txt'
  echo 'mpv:'
  '$probe' $runs -- mpv --no-config --vo=x11 --ao=null --frames=1 --keep-open=always '$clip' | tee '$out/mpv.txt'
"
w=$(sed -n 's/^median: \([0-9]*\) ms.*/\1/p' "$out/wayloom.txt")
m=$(sed -n 's/^median: \([0-9]*\) ms.*/\1/p' "$out/mpv.txt")
if [ -n "$w" ] && [ -n "$m" ] && [ "$m" -gt 0 ]; then
  echo "ratio wayloom/mpv: $(python3 -c "print('%.2f' % ($w / $m))") (aim <= 1.00); wayloom ${w} ms (aim < 300 ms)"
fi
