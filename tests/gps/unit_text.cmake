# The units the window shows speeds, heights and distances in.
wayloom_add_gtest(gps_unit_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_unit_text_test.cpp
  LIBS wayloom_gps
  TIMEOUT 30)
