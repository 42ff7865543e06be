wayloom_add_gtest(player_engine_lifecycle_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_lifecycle_test.cpp
  LIBS wayloom_player TIMEOUT 90)
