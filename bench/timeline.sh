#!/usr/bin/env bash
# The timeline strip on a generated 10-hour trip (36 000 fixes, 100 G-sensor
# samples a second), 1600 pixels wide: the first paint, which sums the series
# up per column, and the paint per frame as the cursor moves.
#   bench/timeline.sh [BUILD_DIR]
# Aim: a paint per frame under 4 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
source bench/common.sh
bench_configure "$build"
cmake --build "$build" --target timeline_bench >/dev/null
"$build/bench/timeline_bench" 3000
