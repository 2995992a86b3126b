# The tool's screen model alone: the one selection and characterisation of
# outputs that outputs, set, reset and run share, over screens built as
# plain data, and the one read-back comparison of every route.
if(TARGET ambrel_tool)
  file(GLOB AMBREL_SCREEN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  set(AMBREL_SCREEN_TOOL_SOURCES output_choice output_characterisation crtc_sharing screen_outputs
    profile_findings reading_profile icc_export user_files colorimetry_check ramp_read_back)
  list(TRANSFORM AMBREL_SCREEN_TOOL_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/tools/ambrel/)
  list(TRANSFORM AMBREL_SCREEN_TOOL_SOURCES APPEND .cpp)
  add_executable(ambrel_screen_tests ${AMBREL_SCREEN_TEST_SOURCES} ${AMBREL_SCREEN_TOOL_SOURCES})
  target_include_directories(ambrel_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/ambrel ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(ambrel_screen_tests PRIVATE ambrel_tool_profile_reader ambrel_test_support
    GTest::gtest GTest::gtest_main)
  gtest_discover_tests(ambrel_screen_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "screen." PROPERTIES LABELS unit)
endif()
