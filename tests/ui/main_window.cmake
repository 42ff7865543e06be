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

# The real dialog on a private X server: engine, browser, map pages.
if(TARGET wayloom_ui AND NOT _mw_type STREQUAL "INTERFACE_LIBRARY"
   AND EXISTS ${PROJECT_SOURCE_DIR}/ui/wayloom_dlg.h)
  file(GLOB _mw_display_tests ${CMAKE_CURRENT_LIST_DIR}/main_window_*_test.cpp)
  list(REMOVE_ITEM _mw_display_tests ${CMAKE_CURRENT_LIST_DIR}/main_window_units_test.cpp)
  foreach(_src ${_mw_display_tests})
    get_filename_component(_name ${_src} NAME_WE)
    # The map page tests' harness gives the tile server and the deployed pages.
    wayloom_add_gtest(${_name} SOURCES ${_src} ${PROJECT_SOURCE_DIR}/tests/map/page_harness.cpp
      LIBS wayloom_ui PkgConfig::WEBKIT PkgConfig::GTK DISPLAY TIMEOUT 180)
    target_include_directories(${_name} PRIVATE ${PROJECT_SOURCE_DIR}/ui ${CMAKE_CURRENT_LIST_DIR}
      ${PROJECT_SOURCE_DIR}/tests/map)
    target_compile_definitions(${_name} PRIVATE
      WAYLOOM_BUILD_RES_DIR="${CMAKE_BINARY_DIR}/ui/res"
      WAYLOOM_BINARY_DIR="${CMAKE_BINARY_DIR}"
      WAYLOOM_RES_DIR="${WAYLOOM_RES_DIR}")
    if(TARGET wayloom_map_pages)
      add_dependencies(${_name} wayloom_map_pages)
    endif()
    add_dependencies(${_name} wayloom_translations)
  endforeach()
endif()
