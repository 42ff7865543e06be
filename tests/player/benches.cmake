# The engine's benchmarks (bench/decode.sh, bench/playback.sh, bench/av_sync.sh);
# built on demand.
include(${PROJECT_SOURCE_DIR}/bench/decode.cmake)
include(${PROJECT_SOURCE_DIR}/bench/playback.cmake)
include(${PROJECT_SOURCE_DIR}/bench/av_sync.cmake)
