# Many calls of one page function in one exchange (the browser layer's
# IDispatchMany), against a real WebKitGTK page (private X server).
wayloom_add_gtest(script_many_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_many_test.cpp
  LIBS wayloom_test_support DISPLAY TIMEOUT 120)
