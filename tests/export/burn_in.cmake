# `--burn-in`: H.264 with the telemetry line drawn on, the sound copied, and
# no partial file on a cancel or a full disk.
wayloom_add_gtest(export_burn_in_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_burn_in_test.cpp
  LIBS wayloom_export
  TIMEOUT 240)
