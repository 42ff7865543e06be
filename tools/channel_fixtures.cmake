# Test media of several cameras (tools/make_channel_fixtures.sh), remade only when the
# recipe changes.
set(channel_fixture_stamp ${WAYLOOM_FIXTURE_DIR}/channels/.stamp)
add_custom_command(
  OUTPUT ${channel_fixture_stamp}
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/make_channel_fixtures.sh ${WAYLOOM_FIXTURE_DIR}/channels
  COMMAND ${CMAKE_COMMAND} -E touch ${channel_fixture_stamp}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_channel_fixtures.sh
          ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Making the test media of several cameras"
  VERBATIM)
add_custom_target(channel_fixtures DEPENDS ${channel_fixture_stamp})
add_dependencies(fixtures channel_fixtures)
