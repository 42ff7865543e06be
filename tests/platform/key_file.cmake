# Key files in the configuration folder: files not read whole, atomic saves,
# links, full and read-only folders (real mounts in a namespace of the test's
# own when run as root). No display needed.
wayloom_add_gtest(platform_key_file_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_file_io_test.cpp
  LIBS wayloom_platform)
