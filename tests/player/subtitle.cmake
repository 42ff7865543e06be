# Bitmap subtitles: palette conversion, blending, the subpicture queue and the
# decoder loop, on tables of cases and on the clips of tools/subtitle_fixtures.cmake.
# The units are compiled in directly (with the packet queue they read from and the
# engine record that holds its flush marker).
set(_subtitle_units
  ${PROJECT_SOURCE_DIR}/player/subtitle_blend.cpp
  ${PROJECT_SOURCE_DIR}/player/subpicture_queue.cpp
  ${PROJECT_SOURCE_DIR}/player/subtitle_convert.cpp
  ${PROJECT_SOURCE_DIR}/player/subtitle_decode_loop.cpp
  ${PROJECT_SOURCE_DIR}/player/subtitle_overlay.cpp
  ${PROJECT_SOURCE_DIR}/player/packet_queue.cpp
  ${PROJECT_SOURCE_DIR}/player/engine_record.cpp)
wayloom_add_gtest(player_subtitle_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/subtitle_blend_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/subtitle_queue_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/subtitle_fixture_test.cpp
          ${_subtitle_units}
  LIBS PkgConfig::FFMPEG PkgConfig::SDL TIMEOUT 60)
target_include_directories(player_subtitle_test PRIVATE ${PROJECT_SOURCE_DIR}/player)
