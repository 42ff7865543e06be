# The engine's reporting channel: its levels, whole lines from many threads,
# and boxes asked of the window. No display needed.
wayloom_add_gtest(player_engine_log_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_log_test.cpp
  LIBS wayloom_player)
