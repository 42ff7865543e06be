# The trace's view on the map page (follow and fit buttons, markers, the
# failed-tiles note, credits and tips) in a real WebKitGTK view, with tiles
# of known colours from a local tile folder.
wayloom_add_gtest(map_traceview_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/traceview_test.cpp ${CMAKE_CURRENT_LIST_DIR}/page_harness.cpp
  LIBS PkgConfig::WEBKIT PkgConfig::GTK
  DISPLAY
  TIMEOUT 120)
target_compile_definitions(map_traceview_test PRIVATE
  WAYLOOM_RES_DIR="${WAYLOOM_RES_DIR}"
  WAYLOOM_PAGE_SHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/page_shots")
add_dependencies(map_traceview_test wayloom_map_pages)
target_include_directories(map_traceview_test PRIVATE ${PROJECT_SOURCE_DIR})
