# The tool's pure parts, each alone: the escaping of text an X server
# chose, the JSON writer on every byte, the choice of one entry per CRTC.
if(TARGET ambrel_tool)
  file(GLOB AMBREL_TOOL_PART_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(ambrel_tool_part_tests ${AMBREL_TOOL_PART_TEST_SOURCES})
  target_link_libraries(ambrel_tool_part_tests PRIVATE ambrel_tool_screen ambrel_tool_cli
    ambrel_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(ambrel_tool_part_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)
endif()
