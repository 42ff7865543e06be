# The timeline strip drawn on pixel buffers and driven by the pointer. The
# control's own sources are compiled in, as the seek bar's are.
wayloom_add_gtest(timeline_strip_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/timeline_strip_test.cpp
          ${PROJECT_SOURCE_DIR}/ui/timeline_strip.cpp ${PROJECT_SOURCE_DIR}/ui/bitmap_slider.cpp
          ${PROJECT_SOURCE_DIR}/ui/memory_dc.cpp
  LIBS wayloom_gps wayloom_platform)
target_include_directories(timeline_strip_test PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/ui)
