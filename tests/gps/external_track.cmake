# A track from another device: GPX, NMEA and CSV files matched to a clip by UTC.
wayloom_add_gtest(gps_external_track_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_external_track_test.cpp
  LIBS wayloom_gps
  TIMEOUT 60)

# The same matched to a clip fixture by its creation time.
wayloom_add_gtest(gps_external_clip_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_external_clip_test.cpp
  LIBS wayloom_gps
  TIMEOUT 60)
target_include_directories(gps_external_clip_test PRIVATE ${PROJECT_SOURCE_DIR})
