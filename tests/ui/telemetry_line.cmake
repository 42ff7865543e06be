# The telemetry line's text, the track-shift keys and the per-camera key file,
# without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/telemetry_line.h)
  wayloom_add_gtest(telemetry_line_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/telemetry_line_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(telemetry_line_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
