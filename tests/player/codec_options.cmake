wayloom_add_gtest(player_codec_options_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_options_test.cpp
  LIBS wayloom_player TIMEOUT 30)
