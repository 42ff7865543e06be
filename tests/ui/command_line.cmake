# The command line's table: what each option takes, misuse, files after "--".
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/command_line.h)
  wayloom_add_gtest(command_line_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(command_line_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
