# Frame-exact telemetry: the trace rules, the interpolation, the clock offset
# and `--export-csv` against the known drive.
wayloom_add_gtest(gps_telemetry_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_telemetry_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gps_telemetry_csv_test.cpp
  LIBS wayloom_gps
  TIMEOUT 120)
