# `--cut`: packets copied unchanged, the track inside and beside the cut, and
# the faults that must leave nothing behind.
wayloom_add_gtest(export_cut_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_cut_test.cpp
  LIBS wayloom_export
  TIMEOUT 240)
