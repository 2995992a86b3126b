# The Linux half of the Wine suite (tests/windows/CMakeLists.txt is the
# Windows half): the profiles and the Linux library's record snapshots that
# the DLL's records are compared with.
add_executable(ambrel_expected_records
  ${CMAKE_CURRENT_LIST_DIR}/expected_records.cpp ${CMAKE_CURRENT_LIST_DIR}/record_cases.cpp)
target_link_libraries(ambrel_expected_records PRIVATE ambrel_test_support)
add_dependencies(ambrel_expected_records ambrel)
