# Damaged GPS data and the fuzzer's regression inputs.
wayloom_add_gtest(gps_bad_input_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_bad_input_test.cpp
          ${PROJECT_SOURCE_DIR}/gps/fuzz/gps_fuzz_one.cpp
  LIBS wayloom_gps
  TIMEOUT 60)
target_include_directories(gps_bad_input_test PRIVATE ${PROJECT_SOURCE_DIR}/gps)
