# Exact seeks on a clip with key frames 8 s apart: where the first picture after a
# seek lands, playing and paused, with the elapsed report and the sound.
wayloom_add_gtest(player_seek_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/seek_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 120)
