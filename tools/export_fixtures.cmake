# Export fixtures: clips with sound, with and without a camm track
# (tools/export_fixtures.py).
find_package(Python3 3.7 COMPONENTS Interpreter REQUIRED)
set(EXPORT_FIXTURE_DIR ${WAYLOOM_FIXTURE_DIR}/export)
set(EXPORT_FIXTURE_STAMP ${EXPORT_FIXTURE_DIR}/export_fixtures.stamp)
add_custom_command(
  OUTPUT ${EXPORT_FIXTURE_STAMP}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/export_fixtures.py ${EXPORT_FIXTURE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/export_fixtures.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixture_drive.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_accel.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_boxes.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_freegps.py
  COMMENT "Writing the export fixture clips"
  VERBATIM)
add_custom_target(export_fixtures DEPENDS ${EXPORT_FIXTURE_STAMP})
add_dependencies(fixtures export_fixtures)
