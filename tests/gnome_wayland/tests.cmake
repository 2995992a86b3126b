# GNOME on Wayland: mutter 43's own test backend as a real Wayland compositor
# (nested on an Xvfb nobody else sees), colord and the two buses private to
# each test. The harness is built where mutter's test library is installed;
# elsewhere the tests skip, unless AMBREL_X11_TESTS_REQUIRED is set.
if(TARGET ambrel_tool_route)
  pkg_check_modules(AMBREL_MUTTER_TEST QUIET IMPORTED_TARGET libmutter-test-11)
  set(AMBREL_MUTTER_TEST_COMPOSITOR_PATH "")
  if(AMBREL_MUTTER_TEST_FOUND)
    add_executable(ambrel_mutter_test_compositor ${CMAKE_CURRENT_LIST_DIR}/mutter_test_compositor.c)
    target_link_libraries(ambrel_mutter_test_compositor PRIVATE PkgConfig::AMBREL_MUTTER_TEST)
    set(AMBREL_MUTTER_TEST_COMPOSITOR_PATH $<TARGET_FILE:ambrel_mutter_test_compositor>)
  endif()

  # The pieces of a private desktop session come from the desktop suite's
  # rules (ambrel_test_desktop, tests/desktop/tests.cmake).

  file(GLOB AMBREL_GNOME_WAYLAND_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(ambrel_gnome_wayland_tests ${AMBREL_GNOME_WAYLAND_TEST_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/gnome_wayland_session.cpp ${CMAKE_CURRENT_LIST_DIR}/gnome_wayland_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_display_config.cpp)
  target_link_libraries(ambrel_gnome_wayland_tests PRIVATE ambrel_tool_route ambrel_test_desktop
    ambrel_test_x11 ambrel_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(ambrel_gnome_wayland_tests PRIVATE
    AMBREL_MUTTER_TEST_COMPOSITOR="${AMBREL_MUTTER_TEST_COMPOSITOR_PATH}")
  add_dependencies(ambrel_gnome_wayland_tests ambrel ambrel_tool)
  if(AMBREL_MUTTER_TEST_FOUND)
    add_dependencies(ambrel_gnome_wayland_tests ambrel_mutter_test_compositor)
  endif()
  gtest_discover_tests(ambrel_gnome_wayland_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "gnome_wayland."
    PROPERTIES LABELS gnome-wayland TIMEOUT 120)
endif()
