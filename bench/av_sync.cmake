# bench/av_sync: picture/sound offsets of the flash-and-beep clip per clock mode
# (run bench/av_sync.sh).
add_executable(av_sync_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/av_sync.cpp)
target_link_libraries(av_sync_bench PRIVATE wayloom_player)
set_target_properties(av_sync_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
