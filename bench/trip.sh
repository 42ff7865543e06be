#!/usr/bin/env bash
# Trips: the time from `wayloom DIR` to the trip's whole track on the map, for
# a folder of 60 one-minute clips with GPS tracks, and the clip-to-clip gap on
# screen (median and worst over 5 switches) on a folder of 2-second clips,
# beside mpv playing the same short clips as a playlist in the same run
# (`mpv --no-config --vo=x11 --gapless-audio=yes FILE...`), on a private Xvfb
# server.
#   bench/trip.sh [BUILD_DIR] [RUNS]
# Aims: track on the map under 1 s; gap no longer than mpv's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
runs=${2:-3}
source bench/common.sh
bench_configure "$build"
cmake --build "$build" --target wayloom wayloom_map_pages trip_probe trip_hook >/dev/null
build=$(realpath "$build")
out=$build/bench-trip
mkdir -p "$out"
probe=$build/bench/trip_probe
hook=$build/bench/trip_hook.so
python3 tools/trip_fixtures.py --bench "$out/card60" 60 60
python3 tools/trip_fixtures.py --bench "$out/card6" 6 2
# A copy of the program with its map pages beside it, the tile service off.
pages=$out/pages
rm -rf "$pages" && mkdir -p "$pages" && cp -r "$build/ui/res" "$pages/res" && cp "$build/ui/wayloom" "$pages/wayloom"
sed -i 's|tileUrl: "[^"]*"|tileUrl: ""|' "$pages/res/getscript.htm"
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$out/config
cd "$pages"
"$root/tests/with_display.sh" bash -c "
  set -u
  echo 'track on the map, 60 one-minute clips, $runs runs:'
  for i in \$(seq $runs); do
    log=$out/track.\$i.log; rm -f \"\$log\"
    start=\$(date +%s%3N)
    WAYLOOM_BENCH_LOG=\"\$log\" LD_PRELOAD='$hook' '$pages/wayloom' '$out/card60' >/dev/null 2>&1 &
    pid=\$!
    sleep 5
    kill \$pid 2>/dev/null; wait \$pid 2>/dev/null
    # The whole track is the longest call; its first arrival counts.
    at=\$(sort -k3,3nr -k2,2n \"\$log\" 2>/dev/null | head -1 | cut -d' ' -f2)
    if [ -n \"\$at\" ]; then
      echo \"run \$i: \$(( at - start )) ms\"
    else
      echo \"run \$i: no track within 5 s\"
    fi
  done | tee '$out/track.txt'
  echo 'wayloom gaps, 6 two-second clips:'
  '$probe' 16 -- '$pages/wayloom' '$out/card6' | tee '$out/wayloom.txt'
  echo 'mpv gaps, the same clips as a playlist:'
  '$probe' 16 -- mpv --no-config --vo=x11 --ao=null --gapless-audio=yes $out/card6/*.MP4 | tee '$out/mpv.txt'
"
track=$(sed -n 's/^run [0-9]*: \([0-9]*\) ms$/\1/p' "$out/track.txt" | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}')
echo "track on the map: median ${track:-?} ms (aim < 1000 ms)"
w=$(sed -n 's/^median: \([0-9]*\) ms/\1/p' "$out/wayloom.txt")
m=$(sed -n 's/^median: \([0-9]*\) ms/\1/p' "$out/mpv.txt")
if [ -n "$w" ] && [ -n "$m" ] && [ "$m" -gt 0 ]; then
  echo "gap ratio wayloom/mpv: $(python3 -c "print('%.2f' % ($w / $m))") (aim <= 1.00); wayloom ${w} ms, mpv ${m} ms"
fi
