#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests in three builds: a normal
# one and one with AddressSanitizer and UndefinedBehaviorSanitizer (every test),
# and one with ThreadSanitizer (the engine and GPS tests; see there).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh

# Tests never ask a tile service on the internet: their map pages show the
# built-in world outline, and map tests serve their own tiles on 127.0.0.1.
run_suite() {
  local dir=$1
  shift
  bash scripts/build.sh "$dir" -DWAYLOOM_TILE_URL= "$@"
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)" ${CTEST_SELECT:-})
}

echo "== tests: normal build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/ubsan.supp"
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DWAYLOOM_SANITIZE=ON

echo "== tests: ThreadSanitizer build (engine and GPS tests)"
# The engine's threads are what this build is for. The window and map tests run
# the browser (WebKitGTK, JavaScriptCore) and the toolkit, whose own threads fill
# the reports with their lock-free allocators; tests/tsan.supp silences those
# libraries, but they are not part of this run until they are clean under it.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
CTEST_SELECT="-R ^(player|gps)_" run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAYLOOM_TSAN=ON
