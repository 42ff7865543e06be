# Assembles the map pages' deployment folder <build>/res: the two pages, our map
# library (getscript.htm and bmap/, CurveLine.min.js), Leaflet and the built-in world
# outline. The script libraries come from the npm registry, pinned and checked
# by map/package-lock.json; `npm ci` runs again only when that file changes.
#
# WAYLOOM_TILE_URL (cache) is the tile URL template written into the assembled
# library's deployment setting; OpenStreetMap's tiles by default. Test and CI
# builds that must reach no outside server configure it empty (the built-in
# world outline alone) or point it at a tile server of their own.
#
# Gives (cache, for the program and the tests):
#   WAYLOOM_RES_DIR            <build>/ui/res, the assembled folder
#   WAYLOOM_INSTALLED_RES_DIR  where `cmake --install` puts it (absolute)
# Target: wayloom_map_pages (part of `all`).

include(GNUInstallDirs)

find_program(WAYLOOM_NPM npm)
if(NOT WAYLOOM_NPM)
  message(FATAL_ERROR "npm is needed to assemble the map pages (Debian: apt-get install npm)")
endif()

set(_pages_src ${CMAKE_CURRENT_LIST_DIR})
set(_pages_pkg ${CMAKE_CURRENT_LIST_DIR}/..)
set(_pages_npm ${CMAKE_BINARY_DIR}/npm)
# Beside the executable (<build>/ui/wayloom), with the seek bar bitmaps, as
# installed in <prefix>/share/wayloom/res.
set(WAYLOOM_RES_DIR ${CMAKE_BINARY_DIR}/ui/res CACHE INTERNAL "assembled map pages")
set(WAYLOOM_TILE_URL "https://tile.openstreetmap.org/{z}/{x}/{y}.png" CACHE STRING
    "Tile URL template of the map pages ({z}/{x}/{y}; http(s)://, file://, or empty for the outline only)")
set(WAYLOOM_INSTALLED_RES_DIR ${CMAKE_INSTALL_FULL_DATADIR}/wayloom/res CACHE INTERNAL "installed map pages")

add_custom_command(
  OUTPUT ${_pages_npm}/npm-ci.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pages_npm}
  COMMAND ${CMAKE_COMMAND} -E copy ${_pages_pkg}/package.json ${_pages_pkg}/package-lock.json ${_pages_npm}
  COMMAND ${WAYLOOM_NPM} ci --prefix ${_pages_npm} --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${_pages_npm}/npm-ci.stamp
  DEPENDS ${_pages_pkg}/package.json ${_pages_pkg}/package-lock.json
  COMMENT "npm ci: the map pages' script libraries"
  VERBATIM)

set(_pages_files baidumap.htm baidumap.js trip.js texts.js traceview.js offline.htm CurveLine.min.js)
set(_pages_outputs)
set(_pages_inputs)
foreach(f ${_pages_files})
  list(APPEND _pages_outputs ${WAYLOOM_RES_DIR}/${f})
  list(APPEND _pages_inputs ${_pages_src}/${f})
endforeach()
# Our map library's files (bmap/), one concern each; getscript.htm loads them.
set(_bmap_files base.js outline.js lines.js map.js controls.js polyline.js)
foreach(f ${_bmap_files})
  list(APPEND _pages_outputs ${WAYLOOM_RES_DIR}/bmap/${f})
  list(APPEND _bmap_inputs ${_pages_src}/bmap/${f})
endforeach()
set(_pages_lib_outputs
  ${WAYLOOM_RES_DIR}/leaflet/leaflet.js
  ${WAYLOOM_RES_DIR}/leaflet/leaflet.css
  ${WAYLOOM_RES_DIR}/basemap/topojson-client.min.js
  ${WAYLOOM_RES_DIR}/basemap/world-110m.js)

add_custom_command(
  OUTPUT ${_pages_outputs} ${WAYLOOM_RES_DIR}/getscript.htm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WAYLOOM_RES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${_pages_inputs} ${WAYLOOM_RES_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WAYLOOM_RES_DIR}/bmap
  COMMAND ${CMAKE_COMMAND} -E copy ${_bmap_inputs} ${WAYLOOM_RES_DIR}/bmap
  COMMAND ${CMAKE_COMMAND} -DSRC=${_pages_src}/getscript.htm -DDST=${WAYLOOM_RES_DIR}/getscript.htm
          -DTILE_URL=${WAYLOOM_TILE_URL} -P ${_pages_src}/setting.cmake
  DEPENDS ${_pages_inputs} ${_bmap_inputs} ${_pages_src}/getscript.htm ${_pages_src}/setting.cmake
  COMMENT "Map pages into ${WAYLOOM_RES_DIR}"
  VERBATIM)

add_custom_command(
  OUTPUT ${_pages_lib_outputs}
  COMMAND ${CMAKE_COMMAND} -DNODE_MODULES=${_pages_npm}/node_modules -DRES=${WAYLOOM_RES_DIR}
          -P ${_pages_src}/vendor.cmake
  DEPENDS ${_pages_npm}/npm-ci.stamp ${_pages_src}/vendor.cmake
  COMMENT "Leaflet and the world outline into ${WAYLOOM_RES_DIR}"
  VERBATIM)

add_custom_target(wayloom_map_pages ALL
  DEPENDS ${_pages_outputs} ${WAYLOOM_RES_DIR}/getscript.htm ${_pages_lib_outputs})

install(DIRECTORY ${WAYLOOM_RES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wayloom/res)
