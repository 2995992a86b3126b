# The allocation-failure sweep: a test program whose own malloc, calloc and
# realloc fail on request, loading the library as a host does. Kept out of the
# other suites, whose allocator must stay the usual one (Valgrind's included).
file(GLOB AMBREL_ALLOC_SWEEP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(ambrel_alloc_sweep_tests ${AMBREL_ALLOC_SWEEP_SOURCES})
target_link_libraries(ambrel_alloc_sweep_tests PRIVATE ambrel_test_support ${CMAKE_DL_LIBS}
  GTest::gtest GTest::gtest_main)
add_dependencies(ambrel_alloc_sweep_tests ambrel)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/failing_allocator.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
gtest_discover_tests(ambrel_alloc_sweep_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS "host;alloc_sweep" TIMEOUT 300)
