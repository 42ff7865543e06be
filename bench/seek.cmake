# bench/seek: seek command to the new picture on screen (run bench/seek.sh).
add_executable(seek_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/seek.cpp)
target_link_libraries(seek_bench PRIVATE wayloom_player)
set_target_properties(seek_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
