# The digital zoom's arithmetic and the caption's blending over a picture,
# without a display.
wayloom_add_gtest(player_picture_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_view_test.cpp
  LIBS wayloom_player TIMEOUT 60)
