#!/usr/bin/env bash
# GPS track extraction speed: our reader against `exiftool -ee` on the same
# large file (>= 500 MB, Novatek layout: a 'gps ' index in moov and one 32 KiB
# freeGPS block per second interleaved with raw video in mdat).
#   bench/gps_extract.sh [BUILD_DIR] [MB]
# The goal is a ratio of at least 100. Times are with a warm page cache.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-gps}
mb=${2:-520}
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target gps_extract_bench >/dev/null
file=$build/bench/gps_bench_${mb}mb.mp4
mkdir -p "$(dirname "$file")"
if [ ! -f "$file" ]; then
  echo "writing $file ..."
  python3 tools/gps_fixtures.py --bench "$file" "$mb"
fi
size=$(stat -c %s "$file")
echo "file: $file ($((size / 1048576)) MiB)"
cat "$file" >/dev/null   # same warm cache for both readers

ours=$("$build/bench/gps_extract_bench" "$file" 10)
ours_ms=$(echo "$ours" | awk '{print $4}')
echo "wayloom: $ours (best of 10 opens incl. the demuxer open; KiB read per open)"

best_ex=""
ex_points=""
for _ in 1 2 3; do
  t0=$(date +%s.%N)
  ex_points=$(exiftool -ee -n -G3 -a -s -GPSLatitude "$file" | wc -l)
  t1=$(date +%s.%N)
  ms=$(echo "($t1 - $t0) * 1000" | bc -l)
  if [ -z "$best_ex" ] || [ "$(echo "$ms < $best_ex" | bc -l)" = 1 ]; then best_ex=$ms; fi
done
printf 'exiftool -ee: points %s best_ms %.1f (best of 3)\n' "$ex_points" "$best_ex"
printf 'ratio exiftool/wayloom: %.0fx (goal >= 100x)\n' "$(echo "$best_ex / $ours_ms" | bc -l)"
