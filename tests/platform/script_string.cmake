# The escaper for text that reaches a page's script, checked by JavaScriptCore
# itself reading the literals back. No display needed.
wayloom_add_gtest(platform_script_string_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_string_test.cpp
  LIBS wayloom_platform PkgConfig::WEBKIT)
