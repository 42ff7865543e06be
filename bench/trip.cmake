# bench/trip: the probe that times the clip-to-clip gap on the X server, and
# the hook preloaded into the program that logs when the trip's track reaches
# the map (run bench/trip.sh).
add_executable(trip_probe EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/trip_probe.cpp)
target_link_libraries(trip_probe PRIVATE X11::X11)
set_target_properties(trip_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_library(trip_hook MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/trip_hook.c)
target_link_libraries(trip_hook PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(trip_hook PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
