# bench/track_only: show-track-only on a 10-hour track (run bench/track_only.sh).
add_executable(track_only_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/track_only.cpp)
target_link_libraries(track_only_bench PRIVATE wayloom_ui PkgConfig::WEBKIT)
target_include_directories(track_only_bench PRIVATE ${PROJECT_SOURCE_DIR}/ui)
target_compile_definitions(track_only_bench PRIVATE
  WAYLOOM_BUILD_RES_DIR="${CMAKE_BINARY_DIR}/ui/res"
  WAYLOOM_BINARY_DIR="${CMAKE_BINARY_DIR}")
set_target_properties(track_only_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
