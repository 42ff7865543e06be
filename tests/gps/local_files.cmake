# Names are local files: FIFOs, devices and addresses refused, a clip cut
# short keeps its track, and the limits of sidecars.
wayloom_add_gtest(gps_local_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gps_local_files_test.cpp
  LIBS wayloom_gps
  TIMEOUT 180)
