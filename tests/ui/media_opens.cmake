# The window's own opens of the playing file (the telemetry worker, Ctrl+S's
# still) given names no open may read, without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/still_capture.h)
  wayloom_add_gtest(media_opens_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_opens_test.cpp
    LIBS wayloom_ui TIMEOUT 180)
  target_include_directories(media_opens_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
