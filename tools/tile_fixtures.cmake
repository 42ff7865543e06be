# Map tiles of known colours (one colour per zoom level) around the map's
# start view, as an MBTiles file and as a tile folder, and broken MBTiles
# files (tools/make_mbtiles.py).
set(TILE_FIXTURE_DIR ${WAYLOOM_FIXTURE_DIR}/tiles)
set(TILE_FIXTURE_STAMP ${TILE_FIXTURE_DIR}/tiles.stamp)
set(_mk ${CMAKE_CURRENT_SOURCE_DIR}/make_mbtiles.py)
add_custom_command(
  OUTPUT ${TILE_FIXTURE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TILE_FIXTURE_DIR}
  COMMAND Python3::Interpreter ${_mk} mbtiles ${TILE_FIXTURE_DIR}/colours.mbtiles --zooms 3-16 --radius 4
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TILE_FIXTURE_DIR}/colours
  COMMAND Python3::Interpreter ${_mk} folder ${TILE_FIXTURE_DIR}/colours --zooms 3-16 --radius 4
  COMMAND Python3::Interpreter ${_mk} bad not-sqlite ${TILE_FIXTURE_DIR}/not-sqlite.mbtiles
  COMMAND Python3::Interpreter ${_mk} bad no-tiles ${TILE_FIXTURE_DIR}/no-tiles.mbtiles
  COMMAND Python3::Interpreter ${_mk} bad truncated ${TILE_FIXTURE_DIR}/truncated.mbtiles --zooms 3-12 --radius 4
  COMMAND ${CMAKE_COMMAND} -E touch ${TILE_FIXTURE_STAMP}
  DEPENDS ${_mk}
  COMMENT "Writing map tile fixtures"
  VERBATIM)
add_custom_target(tile_fixtures DEPENDS ${TILE_FIXTURE_STAMP})
add_dependencies(fixtures tile_fixtures)
