# bench/tiles: tiles per second through the program's scheme from an MBTiles
# file and a folder beside plain files, and the map page's pan frame time.
#   cmake --build <dir> --target tiles_bench ; bench/tiles.sh <dir>
add_executable(tiles_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/tiles.cpp
  ${PROJECT_SOURCE_DIR}/tests/map/page_harness.cpp)
target_link_libraries(tiles_bench PRIVATE wayloom_platform wayloom_tiles PkgConfig::WEBKIT PkgConfig::GTK GTest::gtest)
target_include_directories(tiles_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/map)
set_target_properties(tiles_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
