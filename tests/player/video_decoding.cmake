wayloom_add_gtest(player_video_decoding_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_decoding_test.cpp
  LIBS wayloom_player TIMEOUT 90)
