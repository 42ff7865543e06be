# Sourced by the benchmark scripts (from the repository's root, with $root set).
#   bench_configure BUILD [CMAKE_ARGS...]
# Sets BUILD up as an optimised build with debug symbols, unless it is a build
# folder already (then it is used as it is).
bench_configure() {
  local build=$1
  shift
  if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
}

#   bench_media BUILD TARGET...
# The prologue of the benchmarks that play the bench clips: sets BUILD up
# (bench_configure), builds TARGET..., makes the clips (tools/
# make_media_fixtures.sh --bench, which keeps those already made) and sets
# $media to their folder.
bench_media() {
  local build=$1
  shift
  bench_configure "$build"
  cmake --build "$build" --target "$@" >/dev/null
  media=$build/bench-media
  bash tools/make_media_fixtures.sh --bench "$media"
}
