# The tool's Wayland client against a compositor in the test process (label
# unit: it needs no display of the machine's). The compositor is in
# tests/support/wayland/, built on libwayland-server with the same protocol
# files, for any suite that needs a wlroots-like compositor.
if(TARGET ambrel_tool_compositor)
  pkg_check_modules(AMBREL_WAYLAND_SERVER QUIET IMPORTED_TARGET wayland-server)
  if(NOT AMBREL_WAYLAND_SERVER_FOUND)
    message(FATAL_ERROR "libwayland-server is missing: install Debian's libwayland-dev")
  endif()
  set(server_headers)
  foreach(xml IN LISTS AMBREL_WAYLAND_PROTOCOL_XMLS)
    get_filename_component(base ${xml} NAME_WE)
    set(header ${AMBREL_WAYLAND_PROTOCOL_DIR}/${base}-server-protocol.h)
    ambrel_wayland_generate(server-header ${xml} ${header})
    list(APPEND server_headers ${header})
  endforeach()
  file(GLOB AMBREL_TEST_WAYLAND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../support/wayland/*.cpp)
  add_library(ambrel_test_wayland STATIC ${AMBREL_TEST_WAYLAND_SOURCES} ${server_headers})
  target_link_libraries(ambrel_test_wayland PUBLIC ambrel_test_support ambrel_wayland_protocols
    PkgConfig::AMBREL_WAYLAND_SERVER Threads::Threads)

  file(GLOB AMBREL_COMPOSITOR_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(ambrel_compositor_tests ${AMBREL_COMPOSITOR_TEST_SOURCES})
  target_link_libraries(ambrel_compositor_tests PRIVATE ambrel_tool_compositor ambrel_test_wayland
    GTest::gtest GTest::gtest_main)
  gtest_discover_tests(ambrel_compositor_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "compositor."
    PROPERTIES LABELS unit TIMEOUT 60)
endif()
