# The track cursor: the trace's fix of a picture, the shift, on tables of fixes.
wayloom_add_gtest(gps_track_cursor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_track_cursor_test.cpp
  LIBS wayloom_gps
  TIMEOUT 60)
