wayloom_add_gtest(player_demux_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/demux_test.cpp
  LIBS wayloom_player TIMEOUT 90)
