#!/usr/bin/env bash
# Builds the GPS parser fuzz target with clang's libFuzzer and runs it.
#   tools/gps_fuzz.sh [SECONDS] [JOBS]
# Working corpus: build-fuzz/corpus (seeded from the generator and from
# tests/gps/fuzz_corpus). Crashing inputs land in build-fuzz/artifacts/; copy
# them to tests/gps/fuzz_regressions/ so the regression test replays them.
# At the end the working corpus is merged (minimised) into tests/gps/fuzz_corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
jobs=${2:-1}
out=$root/build-fuzz
mkdir -p "$out/corpus" "$out/artifacts" tests/gps/fuzz_corpus

if ! command -v clang++ >/dev/null; then
  echo "gps_fuzz.sh: clang++ not found (Debian: clang, libclang-rt-14-dev)" >&2
  exit 1
fi

# gps/ opens media through media/ (included as "media/...").
sources=$(ls gps/*.cpp media/*.cpp gps/fuzz/gps_fuzz_one.cpp gps/fuzz/gps_fuzz.cpp)
# shellcheck disable=SC2086
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I . -I gps -I gps/fuzz $sources $(pkg-config --cflags --libs libavformat libavcodec libavutil) \
  -o "$out/gps_fuzz"

python3 tools/gps_fixtures.py --fuzz-seeds "$out/seeds"
cp -n "$out"/seeds/* tests/gps/fuzz_corpus/ 2>/dev/null || true

# With several jobs, fork mode keeps going after a crash and saves each one.
mode=()
if [ "$jobs" -gt 1 ]; then
  mode=(-fork="$jobs" -ignore_crashes=1)
fi
start=$(date +%s)
(cd "$out" && ./gps_fuzz "${mode[@]}" "$out/corpus" "$root/tests/gps/fuzz_corpus" \
  -max_len=65536 -timeout=10 -rss_limit_mb=2048 -max_total_time="$seconds" \
  -artifact_prefix="$out/artifacts/" -print_final_stats=1) \
  >"$out/fuzz.log" 2>&1 || status=$?
end=$(date +%s)
echo "fuzzed for $((end - start)) s (x$jobs jobs), status ${status:-0}; log: $out/fuzz.log"

# Keep a minimal corpus in the tree.
mkdir -p "$out/merged"
rm -f "$out"/merged/*
"$out/gps_fuzz" -merge=1 "$out/merged" tests/gps/fuzz_corpus "$out/corpus" >"$out/merge.log" 2>&1 || true
if [ -n "$(ls -A "$out/merged")" ]; then
  rm -f tests/gps/fuzz_corpus/*
  cp "$out"/merged/* tests/gps/fuzz_corpus/
fi
echo "corpus: $(ls tests/gps/fuzz_corpus | wc -l) files, $(du -sh tests/gps/fuzz_corpus | cut -f1)"
ls "$out/artifacts"
exit "${status:-0}"
