# The main window: arithmetic and loader without a display; the real dialog
# with the real engine and browser on a private X server; the program itself.
if(TARGET wayloom_ui)
  get_target_property(_mw_type wayloom_ui TYPE)
endif()
if(TARGET wayloom_ui AND NOT _mw_type STREQUAL "INTERFACE_LIBRARY"
   AND EXISTS ${PROJECT_SOURCE_DIR}/ui/wayloom_dlg.h)
  wayloom_add_gtest(main_window_units_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_units_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(main_window_units_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
