# Waves and spectrum pictures of the sound, drawn into plain pixel buffers (and an
# SDL software surface), so no display is needed.
wayloom_add_gtest(player_visualisation_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/visualisation_test.cpp
          ${PROJECT_SOURCE_DIR}/player/visualisation.cpp
  LIBS PkgConfig::FFMPEG PkgConfig::SDL m TIMEOUT 60)
target_include_directories(player_visualisation_test PRIVATE ${PROJECT_SOURCE_DIR}/player)
