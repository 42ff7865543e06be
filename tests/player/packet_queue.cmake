wayloom_add_gtest(player_packet_queue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/packet_queue_test.cpp
  LIBS wayloom_player TIMEOUT 30)
