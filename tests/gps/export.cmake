# `--export-gpx`: GPX 1.1 that reads back to the same track.
wayloom_add_gtest(gps_export_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_export_test.cpp
  LIBS wayloom_gps
  TIMEOUT 60)
