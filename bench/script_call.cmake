# bench/script_call: synchronous page-script calls per second.
#   cmake --build <dir> --target script_call
#   tests/with_display.sh <dir>/bench/script_call [calls]
include_guard(GLOBAL)
add_executable(script_call ${CMAKE_CURRENT_LIST_DIR}/script_call.cpp)
target_link_libraries(script_call PRIVATE wayloom_map wayloom_platform PkgConfig::WEBKIT)
target_compile_definitions(script_call PRIVATE WAYLOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(script_call PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
