# bench/playback: a 60 s 1080p30 clip played to its end (run bench/playback.sh).
add_executable(playback_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/playback.cpp)
target_link_libraries(playback_bench PRIVATE wayloom_player)
set_target_properties(playback_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
