wayloom_add_gtest(player_picture_convert_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_convert_test.cpp
  LIBS wayloom_player TIMEOUT 60)
