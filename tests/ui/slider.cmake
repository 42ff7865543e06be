# The bitmap seek bar and the off-screen drawing context. The control's own
# sources are compiled in, so these tests do not wait on the rest of ui/.
set(_slider_sources ${PROJECT_SOURCE_DIR}/ui/bitmap_slider.cpp ${PROJECT_SOURCE_DIR}/ui/memory_dc.cpp)
wayloom_add_gtest(slider_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/slider_draw_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/slider_input_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/slider_resources_test.cpp
          ${_slider_sources}
  LIBS wayloom_platform)
target_include_directories(slider_test PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/ui)
target_compile_definitions(slider_test PRIVATE WAYLOOM_BUILD_RES_DIR="${CMAKE_BINARY_DIR}/ui/res")

# The bar in a real window: screenshot and a real click (needs the dialog layer).
if(EXISTS ${PROJECT_SOURCE_DIR}/platform/dialog.h)
  wayloom_add_gtest(slider_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/slider_window_test.cpp ${_slider_sources}
    LIBS wayloom_platform DISPLAY TIMEOUT 60)
  target_include_directories(slider_window_test PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/ui)
endif()
