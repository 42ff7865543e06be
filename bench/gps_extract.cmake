# bench/gps_extract: the GPS track's extraction from one file (run bench/gps_extract.sh).
add_executable(gps_extract_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gps_extract.cpp)
target_link_libraries(gps_extract_bench PRIVATE wayloom_gps wayloom_test_support)
set_target_properties(gps_extract_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
