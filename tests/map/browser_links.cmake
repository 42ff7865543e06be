# Links followed out of a page open outside the browser control.
wayloom_add_gtest(browser_links_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/browser_links_test.cpp
  LIBS wayloom_test_support DISPLAY TIMEOUT 60)
