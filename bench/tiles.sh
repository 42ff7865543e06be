#!/usr/bin/env bash
# Map tiles served through the program's own scheme (wayloom://tiles) from an
# MBTiles file of 10 000 tiles (100 x 100 at zoom 14, made by
# tools/make_mbtiles.py) and from a folder of the same tiles, beside the same
# tiles loaded as plain files, in alternating rounds; then the map page's
# frame time while panning a full window (1280 x 720) of them.
#   bench/tiles.sh [BUILD_DIR]
# Aim: the MBTiles path at least as fast as plain files; pan frame under 16 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
source bench/common.sh
bench_configure "$build" -DWAYLOOM_TILE_URL=
cmake --build "$build" --target tiles_bench wayloom_map_pages >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/tools/make_mbtiles.py" grid "$work/grid.mbtiles" --zoom 14 --side 100 --folder "$work/grid"
# The grid's first column and row, as the maker centres it on the map's start view.
read -r x0 y0 < <(python3 - <<'PY'
import math
z, side, lng, lat = 14, 100, 116.404, 39.915
n = 1 << z
x = int((lng + 180) / 360 * n)
r = math.radians(lat)
y = int((1 - math.log(math.tan(r) + 1 / math.cos(r)) / math.pi) / 2 * n)
print(x - side // 2, y - side // 2)
PY
)
"$root/tests/with_display.sh" "$build/bench/tiles_bench" "$work/grid.mbtiles" "$work/grid" "$build/ui/res" 14 "$x0" "$y0" 100
