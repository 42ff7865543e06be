# The seek bar's bitmap resources, generated into <build>/ui/res, the "res"
# folder beside the wayloom executable where the program looks by default.
# The same files are committed in ui/res/; a test checks both agree.
add_executable(make_slider_bitmaps ${CMAKE_CURRENT_LIST_DIR}/make_slider_bitmaps.cpp)
set(WAYLOOM_RUNTIME_RES_DIR ${CMAKE_BINARY_DIR}/ui/res)
set(_slider_bitmaps)
foreach(_id 141 146 147 148 149)
  list(APPEND _slider_bitmaps ${WAYLOOM_RUNTIME_RES_DIR}/${_id}.bmp)
endforeach()
add_custom_command(
  OUTPUT ${_slider_bitmaps}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WAYLOOM_RUNTIME_RES_DIR}
  COMMAND make_slider_bitmaps ${WAYLOOM_RUNTIME_RES_DIR}
  DEPENDS make_slider_bitmaps
  COMMENT "Generating the seek bar bitmaps")
add_custom_target(slider_bitmaps DEPENDS ${_slider_bitmaps})
add_dependencies(fixtures slider_bitmaps)
# The program needs them too when it is built on its own; its target is made
# later in the configure run, so the dependency is added at the end.
function(_wayloom_program_needs_slider_bitmaps)
  if(TARGET wayloom)
    add_dependencies(wayloom slider_bitmaps)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _wayloom_program_needs_slider_bitmaps)
