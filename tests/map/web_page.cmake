# The page script bridge against real WebKitGTK pages (private X server).
wayloom_add_gtest(web_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_page_test.cpp
  LIBS wayloom_map wayloom_platform DISPLAY TIMEOUT 120)
