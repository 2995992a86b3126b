# The built tool as a person runs it on a wlroots-like compositor: the test
# compositor of tests/support/wayland/ on a thread of the test process, no X
# display, a runtime folder of the test's own (label tool). D-Bus leads
# nowhere, except for the output profiles colord gives, whose tests start
# colord on a private system bus with the desktop suite's pieces.
if(TARGET ambrel_test_wayland AND TARGET ambrel_tool)
  file(GLOB AMBREL_WAYLAND_TOOL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  if(NOT TARGET ambrel_test_desktop)
    list(FILTER AMBREL_WAYLAND_TOOL_TEST_SOURCES EXCLUDE REGEX "wayland_colord_profile_test\\.cpp$")
  endif()
  add_executable(ambrel_wayland_tool_tests ${AMBREL_WAYLAND_TOOL_TEST_SOURCES})
  target_link_libraries(ambrel_wayland_tool_tests PRIVATE ambrel_test_wayland ambrel_test_x11
    GTest::gtest GTest::gtest_main)
  if(TARGET ambrel_test_desktop)
    target_link_libraries(ambrel_wayland_tool_tests PRIVATE ambrel_test_desktop)
  endif()
  add_dependencies(ambrel_wayland_tool_tests ambrel_tool)
  gtest_discover_tests(ambrel_wayland_tool_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "wayland_tool."
    PROPERTIES LABELS tool TIMEOUT 90)
endif()
