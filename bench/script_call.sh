#!/usr/bin/env bash
# Synchronous page-script calls per second through CWebPage (36 000
# two-argument calls, a ten-hour track), beside a bare WebKitGTK
# evaluate-and-wait round trip measured in alternating rounds on the same view,
# on a private Xvfb server.
#   bench/script_call.sh [BUILD_DIR] [CALLS]
# Aim: at least 8 000 calls per second (the bare round trip does about 10 000
# on an idle machine; the ratio line tells what the bridge adds).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
calls=${2:-36000}
source bench/common.sh
bench_configure "$build"
cmake --build "$build" --target script_call >/dev/null
"$root/tests/with_display.sh" "$build/bench/script_call" "$calls"
