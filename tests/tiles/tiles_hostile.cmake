# Hostile tile sources: special files, links out of a tile folder, oversized
# tiles, endless MBTiles views, files rewritten while read, tile services that
# stall or never stop sending, cache lifetimes that overflow, links in place
# of the cache; servers of the test's own on 127.0.0.1, no display.
wayloom_add_gtest(tiles_hostile_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tiles_hostile_test.cpp
  LIBS wayloom_tiles TIMEOUT 120)
