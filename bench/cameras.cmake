# bench/cameras: a clip played with other cameras beside it (run bench/cameras.sh).
add_executable(cameras_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/cameras.cpp)
target_link_libraries(cameras_bench PRIVATE wayloom_player)
set_target_properties(cameras_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
