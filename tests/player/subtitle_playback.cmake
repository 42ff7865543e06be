# Bitmap subtitles played by the whole engine, read back from the YV12 planes of
# the shown pictures; the subtitle key.
wayloom_add_gtest(player_subtitle_playback_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/subtitle_playback_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 90)
