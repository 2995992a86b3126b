# The encoding power's fast path against MPFR (tests only), and its tables
# against the script that generates them.
pkg_check_modules(AMBREL_MPFR REQUIRED IMPORTED_TARGET mpfr)
add_executable(ambrel_power_tests ${CMAKE_CURRENT_LIST_DIR}/encoding_power_test.cpp)
target_include_directories(ambrel_power_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(ambrel_power_tests PRIVATE ambrel_engine PkgConfig::AMBREL_MPFR
  GTest::gtest GTest::gtest_main)
gtest_discover_tests(ambrel_power_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit TIMEOUT 300)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME power.tables_are_the_generators_output
  COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE}
          -DSCRIPT=${PROJECT_SOURCE_DIR}/src/colorimetry/encoding_power_tables.py
          -DTABLES=${PROJECT_SOURCE_DIR}/src/colorimetry/encoding_power_tables.cpp
          -DOUT=${CMAKE_CURRENT_BINARY_DIR}/encoding_power_tables.generated.cpp
          -P ${CMAKE_CURRENT_LIST_DIR}/check_tables.cmake)
set_tests_properties(power.tables_are_the_generators_output PROPERTIES LABELS unit)
