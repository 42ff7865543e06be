# The telemetry line's text, the track-shift keys, the per-camera key file and
# the caption over the picture, without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/telemetry_line.h)
  wayloom_add_gtest(telemetry_line_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/telemetry_line_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(telemetry_line_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
