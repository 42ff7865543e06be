# The accelerometer readings of every layout that carries them, compared with
# exiftool and the known signal, and their CSV export.
wayloom_add_gtest(gps_accel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_accel_test.cpp
  LIBS wayloom_gps wayloom_test_support
  TIMEOUT 120)
