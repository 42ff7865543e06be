# The export marks of the keys i, o and x, without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/export_marks.h)
  wayloom_add_gtest(export_marks_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_marks_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(export_marks_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
