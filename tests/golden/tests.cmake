# The engine's results bit for bit: the golden table (engine_golden.txt),
# the program that made it, and its comparison through the shared library as
# a host loads it (in the host suite, so the valgrind stage runs it too). The
# Wine suite compares the DLL with the same table.
add_executable(ambrel_engine_golden
  ${CMAKE_CURRENT_LIST_DIR}/make_engine_golden.cpp ${CMAKE_CURRENT_LIST_DIR}/engine_golden_cases.cpp)
target_link_libraries(ambrel_engine_golden PRIVATE ambrel_test_support)
add_dependencies(ambrel_engine_golden ambrel)

target_sources(ambrel_host_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/engine_golden_test.cpp ${CMAKE_CURRENT_LIST_DIR}/engine_golden_cases.cpp)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/engine_golden_test.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS AMBREL_ENGINE_GOLDEN_PATH_VALUE="${CMAKE_CURRENT_LIST_DIR}/engine_golden.txt")
