wayloom_add_gtest(player_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_test.cpp
  LIBS wayloom_player DISPLAY TIMEOUT 120)
# The A/V sync cases measure real time between the picture and the sound; they run
# alone so that a busy parallel test run cannot push a median past its bound.
set_tests_properties(player_audio_test PROPERTIES RUN_SERIAL TRUE)
