wayloom_add_gtest(player_display_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 90)
