# The Linux half of the Wine suite (tests/windows/CMakeLists.txt is the
# Windows half): the profiles and the Linux library's record snapshots that
# the DLL's records are compared with.
add_executable(ambrel_expected_records
  ${CMAKE_CURRENT_LIST_DIR}/expected_records.cpp ${CMAKE_CURRENT_LIST_DIR}/record_cases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_stage_profile.cpp)
target_link_libraries(ambrel_expected_records PRIVATE ambrel_test_support)
add_dependencies(ambrel_expected_records ambrel)

# The X stage's reader of the screen's XF86VidMode gamma, where Wine puts a
# GDI ramp.
pkg_check_modules(AMBREL_VIDMODE REQUIRED IMPORTED_TARGET x11 xxf86vm)
add_executable(ambrel_vidmode_ramp ${CMAKE_CURRENT_LIST_DIR}/vidmode_ramp.cpp)
target_link_libraries(ambrel_vidmode_ramp PRIVATE PkgConfig::AMBREL_VIDMODE)

# The ambrel.exe steps of the X stage: the root window's profile set from
# Linux, and the ramps the Linux tool computes for it.
add_executable(ambrel_x_screen ${CMAKE_CURRENT_LIST_DIR}/x_screen.cpp)
target_link_libraries(ambrel_x_screen PRIVATE ambrel_test_x11)
add_executable(ambrel_expected_output_ramp ${CMAKE_CURRENT_LIST_DIR}/expected_output_ramp.cpp)
target_link_libraries(ambrel_expected_output_ramp PRIVATE ambrel_tool_screen)
