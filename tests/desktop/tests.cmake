# The desktop stage of the X suite: colord and mutter on the suite's Xorg,
# each on a private bus, started by the suite itself (label x11).
# Without them the tests skip, unless AMBREL_X11_TESTS_REQUIRED is set.
if(TARGET ambrel_colord)
  pkg_check_modules(AMBREL_DESKTOP_X REQUIRED IMPORTED_TARGET x11 xrandr)
  file(GLOB AMBREL_DESKTOP_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(ambrel_desktop_tests ${AMBREL_DESKTOP_TEST_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/desktop_session.cpp ${CMAKE_CURRENT_LIST_DIR}/desktop_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/x11/xorg_server.cpp ${PROJECT_SOURCE_DIR}/tests/x11/x11_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/x11/reference_ramp.cpp
    ${PROJECT_SOURCE_DIR}/tests/cli/tool_runner.cpp ${PROJECT_SOURCE_DIR}/tests/cli/json_reader.cpp
    # The colord route's lock, tested on its own.
    ${PROJECT_SOURCE_DIR}/tools/ambrel/output_lock.cpp ${PROJECT_SOURCE_DIR}/tools/ambrel/colord_state.cpp
    ${PROJECT_SOURCE_DIR}/tools/ambrel/user_files.cpp)
  target_include_directories(ambrel_desktop_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/tools/ambrel)
  target_link_libraries(ambrel_desktop_tests PRIVATE ambrel_colord ambrel_test_support
    PkgConfig::AMBREL_DESKTOP_X GTest::gtest GTest::gtest_main)
  target_compile_definitions(ambrel_desktop_tests PRIVATE
    AMBREL_TOOL_PATH_VALUE="$<TARGET_FILE:ambrel_tool>")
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
