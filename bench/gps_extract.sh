#!/usr/bin/env bash
# GPS track extraction speed: our reader against `exiftool -ee` on the same
# large file (>= 500 MB, Novatek layout: a 'gps ' index in moov and one 32 KiB
# freeGPS block per second interleaved with raw video in mdat).
#   bench/gps_extract.sh [BUILD_DIR] [MB]
# Then one small clip per layout family (the test fixtures, 180 s of track):
# the same two readers, the same machine and run; the accel-* families count
# the accelerometer readings instead of the points.
# The goal is a ratio of at least 100 everywhere. Times are with a warm page cache.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-gps}
mb=${2:-520}
source bench/common.sh
bench_configure "$build"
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

# One file per layout family: "family NAME: ..." lines.
cmake --build "$build" --target gps_fixtures ts_gps_fixtures >/dev/null
fx=$build/fixtures/gps
exiftool_best() {  # file, extra options
  local best="" n="" t0 t1 ms
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    n=$(exiftool -ee -n -G3 -a -s $2 "$1" | grep -v ': 0$' | wc -l)
    t1=$(date +%s.%N)
    ms=$(echo "($t1 - $t0) * 1000" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$ms < $best" | bc -l)" = 1 ]; then best=$ms; fi
  done
  echo "$n $best"
}
while read -r family file opts; do
  [ -f "$fx/$file" ] || { echo "family $family: $file missing"; continue; }
  cat "$fx/$file" >/dev/null
  o=$("$build/bench/gps_extract_bench" "$fx/$file" 10)
  o_pts=$(echo "$o" | awk '{print $2}')
  # The accelerometer families count readings (one per exiftool document there).
  case $family in accel-*) o_pts=$(echo "$o" | awk '{print $8}') ;; esac
  o_ms=$(echo "$o" | awk '{print $4}')
  read -r e_pts e_ms <<<"$(exiftool_best "$fx/$file" "${opts//,/ }")"
  printf 'family %s (%s): wayloom points %s best_ms %s exiftool points %s best_ms %.1f ratio %.0fx\n' \
    "$family" "$file" "$o_pts" "$o_ms" "$e_pts" "$e_ms" "$(echo "$e_ms / $o_ms" | bc -l)"
done <<'LIST'
freeGPS-index novatek_1j.mp4 -GPSLatitude
freeGPS-encrypted freegps_encrypted.mp4 -GPSLatitude
freeGPS-scan freegps_ring.mp4 -GPSLatitude
freeGPS-track freegps_track.mp4 -GPSLatitude
gps0 gps0_plain.mp4 -GPSLatitude
pittasoft-box nmea_box.mp4 -GPSLatitude
udat udat_nmea.mp4 -GPSLatitude
kenwood-udta kenwood_udta.mp4 -GPSLatitude
riff-trailer riff_trailer.mp4 -GPSLatitude
ttad ttad.mp4 -GPSLatitude
garmin-uuid garmin_uuid.mp4 -GPSLatitude
insta360 insta360.mp4 -GPSLatitude
nmea-text-track nmea_text.mov -GPSLatitude
dashcam-text-track text_roadhawk.mov -GPSLatitude
gpmf gpmf_gps5.mp4 -GPSLatitude
gpmf-drone gpmf_gpri.mp4 -u,-GPSLatitudeRaw
gpmd-dashcam gpmd_fmas.mp4 -GPSLatitude
camm camm6.mp4 -GPSLatitude
ts-private ts_novatek.ts -ee3,-GPSLatitude
phone-location phone_mdta.mov -GPSLatitude
accel-camm camm3.mp4 -Acceleration
accel-3gf accel_3gf_box.mp4 -Accelerometer
accel-gsen gsen_box.mp4 -Accelerometer
accel-ts ts_gpsinfo.ts -ee3,-Accelerometer
LIST
