# Waves and spectrum of an audio-only file drawn by the whole engine, checked in
# screenshots of SDL's window (kept in <build>/screenshots).
wayloom_add_gtest(player_visual_screen_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/visual_screen_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 60)
