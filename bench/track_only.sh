#!/usr/bin/env bash
# Show-track-only on a generated 10-hour track: 36 000 points one second apart
# in a GPX sidecar beside a short clip, on a private Xvfb server.
#   bench/track_only.sh [BUILD_DIR]
# Aim: the alert under 5 s after choosing the file; the page stays responsive.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
source bench/common.sh
bench_configure "$build"
cmake --build "$build" --target track_only_bench wayloom_map_pages slider_bitmaps >/dev/null
build=$(realpath "$build")
out=$build/bench-track-only
mkdir -p "$out"
clip=$out/ten_hours.mp4
if [ ! -f "$clip" ]; then
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=gray:s=320x240:r=5:d=2" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip"
  python3 - "$out/ten_hours.gpx" <<'PY'
import math, sys
with open(sys.argv[1], 'w') as f:
    f.write('<?xml version="1.0"?>\n<gpx version="1.1"><trk><trkseg>\n')
    lat, lon, heading = 39.9, 116.3, 0.0
    for i in range(36000):
        heading += 0.02 * math.sin(i / 300.0)
        lat += 0.00012 * math.cos(heading)
        lon += 0.00012 * math.sin(heading)
        f.write('<trkpt lat="%.6f" lon="%.6f"/>\n' % (lat, lon))
    f.write('</trkseg></trk></gpx>\n')
PY
fi
# The map pages with the tile service off: the run never waits on the internet.
pages=$out/pages
rm -rf "$pages" && mkdir -p "$pages" && cp -r "$build/ui/res" "$pages/res"
sed -i 's|tileUrl: "[^"]*"|tileUrl: ""|' "$pages/res/getscript.htm"
export SDL_AUDIODRIVER=dummy
"$root/tests/with_display.sh" "$build/bench/track_only_bench" "$clip" "$pages"
