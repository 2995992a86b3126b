# The desktop stage of the X suite: colord and mutter on the suite's Xorg,
# each on a private bus, started by the suite itself (label x11).
# Without them the tests skip, unless AMBREL_X11_TESTS_REQUIRED is set.
if(TARGET ambrel_tool_route)
  # The pieces of a private desktop session (a bus, a daemon with its log),
  # which the GNOME on Wayland suite starts too.
  pkg_check_modules(AMBREL_TEST_SDBUS REQUIRED IMPORTED_TARGET libsystemd)
  file(GLOB AMBREL_TEST_DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../support/desktop/*.cpp)
  add_library(ambrel_test_desktop STATIC ${AMBREL_TEST_DESKTOP_SOURCES})
  target_link_libraries(ambrel_test_desktop PUBLIC ambrel_test_support PkgConfig::AMBREL_TEST_SDBUS)

  file(GLOB AMBREL_DESKTOP_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  # The colord route's clients and lock are tested on their own, from the
  # tool's route library.
  add_executable(ambrel_desktop_tests ${AMBREL_DESKTOP_TEST_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/desktop_session.cpp ${CMAKE_CURRENT_LIST_DIR}/desktop_fixture.cpp)
  target_link_libraries(ambrel_desktop_tests PRIVATE ambrel_tool_route ambrel_test_desktop ambrel_test_x11
    ambrel_test_support GTest::gtest GTest::gtest_main)
  add_dependencies(ambrel_desktop_tests ambrel ambrel_tool)
  # Named desktop.*, so that `ctest -R ^desktop` runs the stage alone.
  gtest_discover_tests(ambrel_desktop_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "desktop."
    PROPERTIES LABELS x11 TIMEOUT 120)

  # The shared library's dynamic dependencies stay as they were.
  add_test(NAME desktop.library_links_no_dbus
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:ambrel>
            -P ${CMAKE_CURRENT_LIST_DIR}/library_needs.cmake)
  set_tests_properties(desktop.library_links_no_dbus PROPERTIES LABELS host)
endif()
