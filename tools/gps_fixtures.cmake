# GPS fixtures: one known drive written in every layout the GPS reader reads,
# into small clips made by the ffmpeg converter (tools/gps_fixtures.py).
find_package(Python3 3.7 COMPONENTS Interpreter REQUIRED)
set(GPS_FIXTURE_DIR ${WAYLOOM_FIXTURE_DIR}/gps)
set(GPS_FIXTURE_STAMP ${GPS_FIXTURE_DIR}/gps_fixtures.stamp)
add_custom_command(
  OUTPUT ${GPS_FIXTURE_STAMP}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures.py ${GPS_FIXTURE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixture_drive.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_freegps.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_boxes.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_accel.py
  COMMENT "Writing GPS fixture clips"
  VERBATIM)
add_custom_target(gps_fixtures DEPENDS ${GPS_FIXTURE_STAMP})
add_dependencies(fixtures gps_fixtures)
