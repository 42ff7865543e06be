# Engine test media (tools/make_media_fixtures.sh), remade only when the recipe
# changes.
set(media_fixture_stamp ${WAYLOOM_FIXTURE_DIR}/media/.stamp)
add_custom_command(
  OUTPUT ${media_fixture_stamp}
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/make_media_fixtures.sh ${WAYLOOM_FIXTURE_DIR}/media
  COMMAND ${CMAKE_COMMAND} -E touch ${media_fixture_stamp}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_media_fixtures.sh
          ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Making engine test media"
  VERBATIM)
add_custom_target(media_fixtures DEPENDS ${media_fixture_stamp})
add_dependencies(fixtures media_fixtures)
