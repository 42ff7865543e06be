# The window framework layer: windows, dialogs, posted messages, input, the
# video child window, shell services and their seam (on a private X server).
wayloom_add_gtest(platform_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  LIBS wayloom_platform DISPLAY TIMEOUT 90)

# Services that need no display.
wayloom_add_gtest(platform_services_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/network_state_test.cpp
  LIBS wayloom_platform)
