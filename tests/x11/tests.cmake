# The gamma server on a real X server: Xorg with the dummy video driver,
# started by the suites themselves (label x11). Without Xorg the tests skip,
# unless AMBREL_X11_TESTS_REQUIRED is set (scripts/test.sh sets it).

# A host whose own dlopen refuses the X libraries.
add_executable(ambrel_absent_x_host ${CMAKE_CURRENT_LIST_DIR}/absent_x_host.cpp)
target_link_libraries(ambrel_absent_x_host PRIVATE ${CMAKE_DL_LIBS})
# Its dlopen must be the one the loaded library binds to.
set_target_properties(ambrel_absent_x_host PROPERTIES ENABLE_EXPORTS ON)

# The tests and this suite's own helpers (the silent display, the scripted
# X server); the fixtures the suites share are in tests/support/x11/.
file(GLOB AMBREL_X11_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(REMOVE_ITEM AMBREL_X11_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/absent_x_host.cpp)
add_executable(ambrel_x11_tests ${AMBREL_X11_TEST_SOURCES})
target_include_directories(ambrel_x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(ambrel_x11_tests PRIVATE ambrel_core ambrel_test_x11 ambrel_test_support
  GTest::gtest GTest::gtest_main)
target_compile_definitions(ambrel_x11_tests PRIVATE
  AMBREL_ABSENT_X_HOST_PATH_VALUE="$<TARGET_FILE:ambrel_absent_x_host>"
  AMBREL_LIBRARY_PATH_VALUE="$<TARGET_FILE:ambrel>")
add_dependencies(ambrel_x11_tests ambrel ambrel_absent_x_host ambrel_tool)
gtest_discover_tests(ambrel_x11_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS x11 TIMEOUT 120)
