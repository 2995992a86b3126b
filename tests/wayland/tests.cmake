# The wlroots route on real compositors: bookworm's sway on its headless
# backend, with the gamma shim preloaded into it (label wayland). Without sway
# the tests skip, unless AMBREL_WAYLAND_TESTS_REQUIRED is set (scripts/test.sh
# sets it in its wayland and trixie stages). The shim needs wlroots' headers
# (libwlroots-dev); without them the suite is not built, and says so.

pkg_check_modules(AMBREL_TEST_WLROOTS IMPORTED_TARGET wlroots)
if(NOT AMBREL_TEST_WLROOTS_FOUND)
  message(STATUS "wlroots suite left out: no wlroots headers (install libwlroots-dev, or run scripts/setup-wayland.sh)")
  return()
endif()

# Preloaded into the compositor, which carries no sanitizer runtime: the
# shim is built without the sanitizers whatever the build's own flags.
add_library(ambrel_gamma_shim MODULE ${CMAKE_CURRENT_LIST_DIR}/gamma_shim.c)
target_link_libraries(ambrel_gamma_shim PRIVATE ${CMAKE_DL_LIBS})
target_include_directories(ambrel_gamma_shim PRIVATE ${AMBREL_TEST_WLROOTS_INCLUDE_DIRS})
set_target_properties(ambrel_gamma_shim PROPERTIES
  PREFIX "" OUTPUT_NAME gamma_shim C_VISIBILITY_PRESET hidden
  COMPILE_OPTIONS "" LINK_OPTIONS "")
target_compile_options(ambrel_gamma_shim PRIVATE ${AMBREL_TEST_WLROOTS_CFLAGS_OTHER})
if(AMBREL_WERROR)
  target_compile_options(ambrel_gamma_shim PRIVATE -Wall -Wextra -Werror)
endif()

file(GLOB AMBREL_WAYLAND_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(ambrel_wayland_tests ${AMBREL_WAYLAND_TEST_SOURCES})
target_include_directories(ambrel_wayland_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(ambrel_wayland_tests PRIVATE ambrel_tool_compositor ambrel_test_x11 ambrel_test_support
  GTest::gtest GTest::gtest_main)
target_compile_definitions(ambrel_wayland_tests PRIVATE
  AMBREL_GAMMA_SHIM_PATH_VALUE="$<TARGET_FILE:ambrel_gamma_shim>"
  AMBREL_LIBRARY_PATH_VALUE="$<TARGET_FILE:ambrel>"
  AMBREL_LIBRARY_SONAME_VALUE="$<TARGET_SONAME_FILE_NAME:ambrel>")
add_dependencies(ambrel_wayland_tests ambrel ambrel_tool ambrel_gamma_shim)
gtest_discover_tests(ambrel_wayland_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS wayland TIMEOUT 120)
