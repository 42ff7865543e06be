# bench/decode: engine decode-and-convert throughput (run bench/decode.sh).
add_executable(decode_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/decode.cpp)
target_link_libraries(decode_bench PRIVATE wayloom_player)
set_target_properties(decode_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
