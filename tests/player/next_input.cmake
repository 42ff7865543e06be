# A trip's clips through the engine with the next one opened ahead: pictures
# and sound across the joins, and one start and one stop report per clip.
wayloom_add_gtest(player_next_input_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/next_input_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 120)
