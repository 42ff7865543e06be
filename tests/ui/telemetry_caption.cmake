# The caption over the picture: its text and where it is shown, without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/telemetry_caption.h)
  wayloom_add_gtest(telemetry_caption_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/telemetry_caption_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(telemetry_caption_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
