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
