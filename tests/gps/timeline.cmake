# What the timeline strip is drawn from: per-column summaries and event marks.
wayloom_add_gtest(gps_timeline_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_timeline_test.cpp
  LIBS wayloom_gps
  TIMEOUT 60)
