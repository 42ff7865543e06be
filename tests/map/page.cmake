# The map pages in a real WebKitGTK view on a private Xvfb, with tiles from a
# server of our own on 127.0.0.1 or from a local tile folder.
wayloom_add_gtest(map_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_test.cpp ${CMAKE_CURRENT_LIST_DIR}/page_harness.cpp
  LIBS PkgConfig::WEBKIT PkgConfig::GTK
  DISPLAY
  TIMEOUT 180)
target_compile_definitions(map_page_test PRIVATE
  WAYLOOM_RES_DIR="${WAYLOOM_RES_DIR}"
  WAYLOOM_TILE_URL="${WAYLOOM_TILE_URL}"
  WAYLOOM_PAGE_SHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/page_shots")
add_dependencies(map_page_test wayloom_map_pages)

# The same pages through the program's own browser control and script bridge.
wayloom_add_gtest(map_page_bridge_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_bridge_test.cpp ${CMAKE_CURRENT_LIST_DIR}/page_harness.cpp
  LIBS wayloom_map wayloom_test_support PkgConfig::WEBKIT PkgConfig::GTK
  DISPLAY
  TIMEOUT 120)
target_compile_definitions(map_page_bridge_test PRIVATE WAYLOOM_RES_DIR="${WAYLOOM_RES_DIR}")
add_dependencies(map_page_bridge_test wayloom_map_pages)
