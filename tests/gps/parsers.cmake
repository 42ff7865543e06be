# The format parsers on hand-made inputs.
wayloom_add_gtest(gps_parsers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_parsers_test.cpp
  LIBS wayloom_gps
  TIMEOUT 60)
