# Ctrl+S's still files: where they go and that one never replaces another.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/still_capture.h)
  wayloom_add_gtest(still_capture_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/still_capture_test.cpp
    LIBS wayloom_ui TIMEOUT 120)
  target_include_directories(still_capture_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
