wayloom_add_gtest(player_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 120)
