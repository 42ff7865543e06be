# Pixel-buffer drawing layer: raster operations, mask blits, focus frame,
# BMP loading and resource lookup. No display needed. The drawing sources are
# compiled in directly (with the program-folders lookup they ask) so these
# tests do not depend on the GTK window layer.
file(GLOB _gdi_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/gdi/*.cpp)
wayloom_add_gtest(gdi_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gdi_raster_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/gdi_bitmap_test.cpp
          ${_gdi_sources}
          ${PROJECT_SOURCE_DIR}/platform/program_files.cpp)
target_include_directories(gdi_test PRIVATE ${PROJECT_SOURCE_DIR})
