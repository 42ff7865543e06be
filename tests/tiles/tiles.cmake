# The tile sources, MBTiles files, the tile cache and the tile service (with a
# tile server of the test's own on 127.0.0.1); no display.
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
wayloom_add_gtest(tiles_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tiles_test.cpp
  LIBS wayloom_tiles PkgConfig::GDK_PIXBUF TIMEOUT 60)
