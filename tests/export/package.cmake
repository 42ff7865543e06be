# `--package`: a folder that sha256sum -c checks, with byte-identical copies
# of the originals, stills, the track and an offline summary page.
wayloom_add_gtest(export_package_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_package_test.cpp
  LIBS wayloom_export
  TIMEOUT 240)
