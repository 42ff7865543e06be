# The engine's benchmarks (bench/decode.sh, bench/playback.sh); built on demand.
include(${PROJECT_SOURCE_DIR}/bench/decode.cmake)
include(${PROJECT_SOURCE_DIR}/bench/playback.cmake)
