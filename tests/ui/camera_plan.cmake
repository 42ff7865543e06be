# Which cameras play beside a clip, and the still of them composed, without a display.
if(TARGET wayloom_ui AND EXISTS ${PROJECT_SOURCE_DIR}/ui/camera_plan.h)
  wayloom_add_gtest(camera_plan_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/camera_plan_test.cpp
    LIBS wayloom_ui TIMEOUT 60)
  target_include_directories(camera_plan_test PRIVATE ${PROJECT_SOURCE_DIR}/ui)
endif()
