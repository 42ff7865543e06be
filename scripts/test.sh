#!/usr/bin/env bash
# Installs what is missing, checks the format (scripts/format.sh), builds, and
# runs the tests in three builds: a normal one, one with AddressSanitizer and
# UndefinedBehaviorSanitizer, and one with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh

echo "== format: every C and C++ file as .clang-format says"
bash scripts/format.sh

echo "== media: files are opened through media/media_open.cpp alone"
# Its checks (local regular files, no blocking, the path limit) hold only if
# no other code calls FFmpeg's open; tests and benchmarks may.
others=$(grep -rlE 'avformat_open_input\(' --include='*.c' --include='*.cpp' --include='*.h' \
  --exclude-dir='build*' --exclude-dir=node_modules --exclude-dir=tests --exclude-dir=bench . |
  grep -vx './media/media_open.cpp' || true)
if [ -n "$others" ]; then
  echo "avformat_open_input is called outside media/media_open.cpp:" >&2
  echo "$others" >&2
  exit 1
fi

echo "== map scripts: eslint, installed from map/lint/package-lock.json"
(cd map/lint && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
(cd map/res && ../lint/node_modules/.bin/eslint -c ../lint/eslint.config.mjs .)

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

echo "== tests: ThreadSanitizer build"
# The whole suite. The suppressions are for system libraries only
# (tests/tsan.supp says why).
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
export TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
# Half as many at a time as the other builds; the two that time whole
# playbacks alone after the others.
bash scripts/build.sh build-tsan -DWAYLOOM_TILE_URL= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAYLOOM_TSAN=ON
(cd build-tsan && ctest --output-on-failure -j "$(( ($(nproc) + 1) / 2 ))" \
  -E '^(main_window_playback_test|program_test)$')
(cd build-tsan && ctest --output-on-failure -R '^main_window_playback_test$')
(cd build-tsan && ctest --output-on-failure -R '^program_test$')
