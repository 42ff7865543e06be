# Card-wide GPS logs: the rows' fields found by what they hold, a clip's rows
# by its name, its sibling's or by UTC, and the logs found above the clips.
wayloom_add_gtest(gps_card_log_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_card_log_test.cpp
  LIBS wayloom_gps
  TIMEOUT 60)
target_include_directories(gps_card_log_test PRIVATE ${PROJECT_SOURCE_DIR})
