# The wayloom program started as a user starts it, on a private X server.
if(TARGET wayloom AND EXISTS ${PROJECT_SOURCE_DIR}/ui/wayloom_dlg.h)
  wayloom_add_gtest(program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_test.cpp DISPLAY TIMEOUT 90)
  target_compile_definitions(program_test PRIVATE
    WAYLOOM_PROGRAM="$<TARGET_FILE:wayloom>"
    WAYLOOM_BINARY_DIR="${CMAKE_BINARY_DIR}"
    WAYLOOM_RES_DIR="${WAYLOOM_RES_DIR}")
  target_include_directories(program_test PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(program_test wayloom)
  if(TARGET wayloom_map_pages)
    add_dependencies(program_test wayloom_map_pages)
  endif()
endif()
