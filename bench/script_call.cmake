# bench/script_call: synchronous page-script calls per second.
#   cmake --build <dir> --target script_call
#   tests/with_display.sh <dir>/bench/script_call [calls]
add_executable(script_call EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/script_call.cpp)
target_link_libraries(script_call PRIVATE wayloom_map wayloom_test_support PkgConfig::WEBKIT)
target_compile_definitions(script_call PRIVATE WAYLOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(script_call PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
