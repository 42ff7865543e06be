# A click on the map's whole track: the page's message and the nearest fix.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/track_click.h)
  wayloom_add_gtest(track_click_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/track_click_test.cpp ${PROJECT_SOURCE_DIR}/ui/track_click.cpp
    LIBS wayloom_gps TIMEOUT 60)
  target_include_directories(track_click_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
