# File names, folder scans, clip probing and the grouping of clips into trips.
wayloom_add_gtest(trip_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clip_name_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/clip_scan_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/trip_group_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/trip_figures_test.cpp
  LIBS wayloom_trip
  TIMEOUT 60)
