# Transport streams with the known drive in a dash cam's GPS PID
# (tools/ts_gps_fixtures.py, on top of the GPS fixtures' drive).
set(TS_GPS_FIXTURE_STAMP ${WAYLOOM_FIXTURE_DIR}/gps/ts_gps_fixtures.stamp)
add_custom_command(
  OUTPUT ${TS_GPS_FIXTURE_STAMP}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/ts_gps_fixtures.py ${WAYLOOM_FIXTURE_DIR}/gps
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ts_gps_fixtures.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures.py ${CMAKE_CURRENT_SOURCE_DIR}/gps_fixtures_accel.py
  COMMENT "Writing transport-stream GPS fixtures"
  VERBATIM)
add_custom_target(ts_gps_fixtures DEPENDS ${TS_GPS_FIXTURE_STAMP})
add_dependencies(fixtures ts_gps_fixtures)
