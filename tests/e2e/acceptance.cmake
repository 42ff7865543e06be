# The acceptance run: the installed program driven from outside on a private
# X server, with a preloaded hook of our own (acceptance_hook.c) for the file
# dialogs, boxes, network and page state. Screenshots: <build>/artefacts/acceptance.
if(TARGET wayloom AND TARGET wayloom_map_pages AND EXISTS ${PROJECT_SOURCE_DIR}/ui/wayloom_dlg.h)
  add_library(wayloom_acceptance_hook SHARED ${CMAKE_CURRENT_LIST_DIR}/acceptance_hook.c)
  # The hook is loaded ahead of the program's sanitizer runtime, so it is
  # built without sanitizers.
  set_target_properties(wayloom_acceptance_hook PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wpedantic" LINK_OPTIONS "" C_STANDARD 11)
  target_link_libraries(wayloom_acceptance_hook PRIVATE PkgConfig::GTK PkgConfig::WEBKIT ${CMAKE_DL_LIBS}
                        Threads::Threads)

  wayloom_add_gtest(acceptance_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/acceptance_test.cpp
                    LIBS wayloom_gps DISPLAY TIMEOUT 180)
  target_compile_definitions(acceptance_test PRIVATE
    WAYLOOM_BINARY_DIR="${CMAKE_BINARY_DIR}"
    WAYLOOM_CMAKE="${CMAKE_COMMAND}"
    WAYLOOM_ACCEPT_HOOK="$<TARGET_FILE:wayloom_acceptance_hook>")
  add_dependencies(acceptance_test wayloom wayloom_acceptance_hook wayloom_map_pages)
endif()
