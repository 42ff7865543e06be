wayloom_add_gtest(player_event_loop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/event_loop_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine_commands_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 90)
