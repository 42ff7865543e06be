# The drives list's rows and the figures cache, without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/drive_rows.h)
  wayloom_add_gtest(drive_rows_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drive_rows_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(drive_rows_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
