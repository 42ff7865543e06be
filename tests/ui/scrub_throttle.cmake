# The seek bar's scrubbing pace, without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/scrub_throttle.h)
  wayloom_add_gtest(scrub_throttle_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/scrub_throttle_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(scrub_throttle_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
