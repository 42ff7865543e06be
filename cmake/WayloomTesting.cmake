# Test helpers shared by every tests/ folder.
#
# wayloom_add_gtest(target SOURCES ... LIBS ... [DISPLAY] [TIMEOUT s])
#   Builds a GoogleTest executable and registers each of its tests with ctest.
#   DISPLAY runs it on a private Xvfb server (tests/with_display.sh).
function(wayloom_add_gtest target)
  cmake_parse_arguments(T "DISPLAY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    WAYLOOM_FIXTURE_DIR="${WAYLOOM_FIXTURE_DIR}"
    WAYLOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(launcher "")
  if(T_DISPLAY)
    set(launcher ${PROJECT_SOURCE_DIR}/tests/with_display.sh)
  endif()
  # One ctest entry per executable keeps the Xvfb start-up to one per binary.
  add_test(NAME ${target} COMMAND ${launcher} $<TARGET_FILE:${target}>)
  set_tests_properties(${target} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_DISPLAY)
    # Stacks of a hung test, shortly before its time runs out (with_display.sh).
    math(EXPR stacks_after "${T_TIMEOUT} * 9 / 10")
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "WAYLOOM_STACKS_AFTER=${stacks_after}")
  endif()
  if(TARGET fixtures)
    add_dependencies(${target} fixtures)
  endif()
endfunction()

# Includes every *.cmake file of the calling folder, so that several groups of
# tests can live side by side in one tests/ folder, each in a file of its own.
macro(wayloom_include_test_groups)
  file(GLOB _groups ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_group ${_groups})
    include(${_group})
  endforeach()
endmacro()
