# Every GPS layout on its fixture, compared with exiftool and the known drive.
wayloom_add_gtest(gps_layouts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_layouts_test.cpp
  LIBS wayloom_gps wayloom_test_support
  TIMEOUT 120)
