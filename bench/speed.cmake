# bench/speed: a 1080p clip played at 8x, pictures shown and their lag (run bench/speed.sh).
add_executable(speed_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/speed.cpp)
target_link_libraries(speed_bench PRIVATE wayloom_player)
set_target_properties(speed_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
