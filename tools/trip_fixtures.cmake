# Trip fixtures: a card with one drive cut into clips (tools/trip_fixtures.py).
set(TRIP_FIXTURE_DIR ${WAYLOOM_FIXTURE_DIR}/trip)
set(TRIP_FIXTURE_STAMP ${TRIP_FIXTURE_DIR}/trip_fixtures.stamp)
add_custom_command(
  OUTPUT ${TRIP_FIXTURE_STAMP}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/trip_fixtures.py ${TRIP_FIXTURE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/trip_fixtures.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixture_drive.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_accel.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_boxes.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_freegps.py
  COMMENT "Writing the trip fixture clips"
  VERBATIM)
add_custom_target(trip_fixtures DEPENDS ${TRIP_FIXTURE_STAMP})
add_dependencies(fixtures trip_fixtures)
