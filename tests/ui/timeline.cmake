# The timeline strip drawn on pixel buffers and driven by the pointer. The
# control's own sources are compiled in, as the seek bar's are.
wayloom_add_gtest(timeline_strip_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/timeline_strip_test.cpp
          ${PROJECT_SOURCE_DIR}/ui/timeline_strip.cpp ${PROJECT_SOURCE_DIR}/ui/bitmap_slider.cpp
          ${PROJECT_SOURCE_DIR}/ui/memory_dc.cpp
  LIBS wayloom_gps wayloom_platform)
target_include_directories(timeline_strip_test PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/ui)

# What the strip is given: a clip's or a trip's series from their cursors, the
# clips placed on the trip's clock, the marks' and the pointer's texts.
wayloom_add_gtest(timeline_data_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/timeline_data_test.cpp
          ${PROJECT_SOURCE_DIR}/ui/timeline_data.cpp ${PROJECT_SOURCE_DIR}/ui/time_text.cpp
  LIBS wayloom_trip wayloom_gps wayloom_platform)
target_include_directories(timeline_data_test PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/ui)
