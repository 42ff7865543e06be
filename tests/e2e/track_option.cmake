# --track: a track from another device for the exports, run as a user runs them.
if(TARGET wayloom)
  wayloom_add_gtest(track_option_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/track_option_test.cpp
    TIMEOUT 120)
  target_compile_definitions(track_option_test PRIVATE WAYLOOM_PROGRAM="$<TARGET_FILE:wayloom>")
  target_include_directories(track_option_test PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(track_option_test wayloom)
endif()
