# Folders served to the browser control under a scheme of the program's own,
# and what a page's scripts may read (private X server).
wayloom_add_gtest(browser_folders_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/browser_folders_test.cpp ${CMAKE_CURRENT_LIST_DIR}/page_harness.cpp
  LIBS wayloom_test_support PkgConfig::WEBKIT PkgConfig::GTK DISPLAY TIMEOUT 60)
