# The pure parts of `ambrel run` (solar position, schedule, fade plan,
# configuration file, the schedule's clock), each tested alone, from the
# tool's run library.
if(TARGET ambrel_tool)
  file(GLOB AMBREL_RUN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(ambrel_run_tests ${AMBREL_RUN_TEST_SOURCES})
  target_link_libraries(ambrel_run_tests PRIVATE ambrel_tool_run GTest::gtest GTest::gtest_main)
  # A search that never ends fails by the timeout instead of holding up the run.
  gtest_discover_tests(ambrel_run_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit TIMEOUT 30)
endif()
