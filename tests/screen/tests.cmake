# The tool's screen model alone: the one selection and characterisation of
# outputs that outputs, set, reset and run share, over screens built as
# plain data, and the one read-back comparison of every route.
if(TARGET ambrel_tool)
  file(GLOB AMBREL_SCREEN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(ambrel_screen_tests ${AMBREL_SCREEN_TEST_SOURCES})
  target_link_libraries(ambrel_screen_tests PRIVATE ambrel_tool_screen ambrel_test_support
    GTest::gtest GTest::gtest_main)
  gtest_discover_tests(ambrel_screen_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "screen." PROPERTIES LABELS unit)
endif()
