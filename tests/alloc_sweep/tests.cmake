# The allocation-failure sweep: test programs whose own malloc, calloc and
# realloc fail on request, loading the library as a host does. Kept out of the
# other suites, whose allocator must stay the usual one (Valgrind's included).
# The allocator is linked as objects, never from an archive, so that it is
# certain to come before the C library's.
add_library(ambrel_alloc_sweep_support OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/failing_allocator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/allocation_sweep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preset_sweep.cpp)
target_link_libraries(ambrel_alloc_sweep_support PUBLIC ambrel_test_support GTest::gtest)
# AddressSanitizer allocates before its shadow memory exists; an instrumented
# malloc would touch it.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/failing_allocator.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")

add_executable(ambrel_alloc_sweep_tests
  ${CMAKE_CURRENT_LIST_DIR}/open_sweep_test.cpp ${CMAKE_CURRENT_LIST_DIR}/preset_sweep_test.cpp)
target_link_libraries(ambrel_alloc_sweep_tests PRIVATE ambrel_alloc_sweep_support
  ${CMAKE_DL_LIBS} GTest::gtest GTest::gtest_main)
add_dependencies(ambrel_alloc_sweep_tests ambrel)
gtest_discover_tests(ambrel_alloc_sweep_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS alloc_sweep TIMEOUT 300)
# On the X suite's server (tests/support/x11/).
add_executable(ambrel_alloc_sweep_x11_tests ${CMAKE_CURRENT_LIST_DIR}/x11_preset_sweep_test.cpp)
target_link_libraries(ambrel_alloc_sweep_x11_tests PRIVATE ambrel_alloc_sweep_support ambrel_test_x11
  ${CMAKE_DL_LIBS} GTest::gtest GTest::gtest_main)
add_dependencies(ambrel_alloc_sweep_x11_tests ambrel)
gtest_discover_tests(ambrel_alloc_sweep_x11_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS x11 TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/x11_lsan_suppressions.txt:print_suppressions=0")
