# cmake -DNODE_MODULES=<npm>/node_modules -DRES=<build>/res -P vendor.cmake
# Copies the vendored script libraries from an `npm ci` tree into the map pages'
# folder, and wraps the world outline data into a script, since a page loaded
# from a file may not read other files but may run scripts from them.
foreach(v NODE_MODULES RES)
  if(NOT ${v})
    message(FATAL_ERROR "vendor.cmake: ${v} is not set")
  endif()
endforeach()

set(leaflet ${NODE_MODULES}/leaflet)
file(MAKE_DIRECTORY ${RES}/leaflet ${RES}/basemap)
file(COPY ${leaflet}/dist/leaflet.js ${leaflet}/dist/leaflet.css ${leaflet}/dist/images
     ${leaflet}/LICENSE DESTINATION ${RES}/leaflet)

set(topo ${NODE_MODULES}/topojson-client)
file(COPY ${topo}/dist/topojson-client.min.js DESTINATION ${RES}/basemap)
file(COPY_FILE ${topo}/LICENSE ${RES}/basemap/LICENSE.topojson-client)

set(atlas ${NODE_MODULES}/world-atlas)
file(COPY_FILE ${atlas}/LICENSE ${RES}/basemap/LICENSE.world-atlas)
file(READ ${atlas}/countries-110m.json world)
string(LENGTH "${world}" world_size)
if(world_size LESS 1000)
  message(FATAL_ERROR "vendor.cmake: ${atlas}/countries-110m.json looks empty")
endif()
file(WRITE ${RES}/basemap/world-110m.js
  "// Country shapes at 1:110 million (Natural Earth, via the world-atlas package).\n"
  "var WAYLOOM_WORLD_110M = ${world};\n")

# Newer than the npm stamp, so the build does not redo this step every time.
file(TOUCH ${RES}/leaflet/leaflet.js ${RES}/leaflet/leaflet.css
     ${RES}/basemap/topojson-client.min.js ${RES}/basemap/world-110m.js)
