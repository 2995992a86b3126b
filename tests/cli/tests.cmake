# The ambrel tool end to end, and the installed package as a host uses it.
if(TARGET ambrel_tool)
  file(GLOB AMBREL_CLI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  # The tool's spectral-locus table is tested where it lives, beside the
  # end-to-end runs; Little CMS reads the profiles the tool exports.
  # The colord route's state file and the user's folders likewise.
  add_executable(ambrel_cli_tests ${AMBREL_CLI_TEST_SOURCES})
  target_link_libraries(ambrel_cli_tests PRIVATE ambrel_tool_plot ambrel_tool_screen ambrel_tool_cli
    ambrel_test_support ambrel_lcms2 GTest::gtest GTest::gtest_main)
  target_compile_definitions(ambrel_cli_tests PRIVATE
    AMBREL_PROJECT_VERSION_VALUE="${PROJECT_VERSION}"
    AMBREL_LCMS2_VERSION_VALUE="${AMBREL_LCMS2_VERSION}"
    AMBREL_COMPLETION_PATH_VALUE="${PROJECT_SOURCE_DIR}/tools/ambrel/completion/ambrel")
  add_dependencies(ambrel_cli_tests ambrel_tool)
  # Fontconfig keeps its caches to the end of the process; under LeakSanitizer
  # the tool's plots would otherwise fail on memory that is not the tool's.
  gtest_discover_tests(ambrel_cli_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt:print_suppressions=0")

  # The tool reaches the six exports in libambrel.so only, never copies of its own.
  add_test(NAME cli.tool_defines_no_exports
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:ambrel_tool>
            -P ${CMAKE_CURRENT_LIST_DIR}/check_tool_symbols.cmake)
  set_tests_properties(cli.tool_defines_no_exports PROPERTIES LABELS cli)
endif()

# Installs into a temporary prefix and builds examples/host.c against it,
# once through find_package(Ambrel) and once through pkg-config.
set(AMBREL_CLI_SANITIZE_FLAGS "")
if(AMBREL_SANITIZE)
  set(AMBREL_CLI_SANITIZE_FLAGS "-fsanitize=address,undefined")
endif()
add_test(NAME cli.installed_package_builds_the_example_host
  COMMAND ${CMAKE_COMMAND}
          -DBUILD_DIR=${PROJECT_BINARY_DIR}
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/installed_package
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DC_COMPILER=${CMAKE_C_COMPILER}
          -DBUILD_TYPE=$<CONFIG>
          -DEXTRA_FLAGS=${AMBREL_CLI_SANITIZE_FLAGS}
          -DWITH_TOOL=$<TARGET_EXISTS:ambrel_tool>
          -P ${CMAKE_CURRENT_LIST_DIR}/installed_package.cmake)
set_tests_properties(cli.installed_package_builds_the_example_host PROPERTIES LABELS cli
  RUN_SERIAL TRUE)
