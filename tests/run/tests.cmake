# The pure parts of `ambrel run` (solar position, schedule, fade plan,
# configuration file, the schedule's clock), each tested alone, built from
# the tool's own sources.
if(TARGET ambrel_tool)
  set(AMBREL_RUN_PART_SOURCES
    solar_position.cpp schedule.cpp schedule_clock.cpp fade_plan.cpp run_config.cpp run_options.cpp
    run_lock.cpp command_line.cpp value_parsers.cpp)
  list(TRANSFORM AMBREL_RUN_PART_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/tools/ambrel/)
  file(GLOB AMBREL_RUN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(ambrel_run_tests ${AMBREL_RUN_TEST_SOURCES} ${AMBREL_RUN_PART_SOURCES})
  target_include_directories(ambrel_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/ambrel
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(ambrel_run_tests PRIVATE GTest::gtest GTest::gtest_main)
  # A search that never ends fails by the timeout instead of holding up the run.
  gtest_discover_tests(ambrel_run_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit TIMEOUT 30)
endif()
