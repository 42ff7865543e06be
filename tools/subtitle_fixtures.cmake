# Subtitle test clips: bitmap subtitles drawn by make_subtitle_fixtures and muxed
# beside a picture by the converter (tools/make_subtitle_fixtures.sh).
add_executable(make_subtitle_fixtures ${CMAKE_CURRENT_LIST_DIR}/make_subtitle_fixtures.cpp)
target_link_libraries(make_subtitle_fixtures PRIVATE PkgConfig::FFMPEG)
set(SUBTITLE_FIXTURE_DIR ${WAYLOOM_FIXTURE_DIR}/subtitles)
set(SUBTITLE_FIXTURE_STAMP ${SUBTITLE_FIXTURE_DIR}/.stamp)
add_custom_command(
  OUTPUT ${SUBTITLE_FIXTURE_STAMP}
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_subtitle_fixtures.sh
          $<TARGET_FILE:make_subtitle_fixtures> ${SUBTITLE_FIXTURE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${SUBTITLE_FIXTURE_STAMP}
  DEPENDS make_subtitle_fixtures
          ${CMAKE_CURRENT_LIST_DIR}/make_subtitle_fixtures.sh
          ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Making subtitle test clips"
  VERBATIM)
add_custom_target(subtitle_fixtures DEPENDS ${SUBTITLE_FIXTURE_STAMP})
add_dependencies(fixtures subtitle_fixtures)
