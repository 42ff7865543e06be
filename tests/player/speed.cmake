# Playback speed: the steps and the clocks at speed, the sound through the tempo
# filter, and the decoder's key-frames-only mode through the real demux thread.
wayloom_add_gtest(player_speed_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/speed_test.cpp
  LIBS wayloom_player TIMEOUT 90)
wayloom_add_gtest(player_audio_tempo_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_tempo_test.cpp
  LIBS wayloom_player TIMEOUT 60)
