# GPS and G-sensor records in a transport stream's unlisted PID, against
# exiftool (-ee3) and on the pictures' clock; damaged packets.
wayloom_add_gtest(gps_ts_private_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_ts_private_test.cpp
  LIBS wayloom_gps wayloom_test_support
  TIMEOUT 120)
