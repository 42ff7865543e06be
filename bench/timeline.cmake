# bench/timeline: the timeline strip's paint on a 10-hour trip (run bench/timeline.sh).
add_executable(timeline_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/timeline.cpp
               ${PROJECT_SOURCE_DIR}/ui/timeline_strip.cpp ${PROJECT_SOURCE_DIR}/ui/bitmap_slider.cpp
          ${PROJECT_SOURCE_DIR}/ui/memory_dc.cpp)
target_link_libraries(timeline_bench PRIVATE wayloom_gps wayloom_platform)
target_include_directories(timeline_bench PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/ui)
set_target_properties(timeline_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
