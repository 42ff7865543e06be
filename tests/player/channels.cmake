wayloom_add_gtest(player_channels_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/channels_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 180)
