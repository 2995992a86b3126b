# ambrel.exe and its windowless twin ambrelw.exe, cross-built with MinGW-w64
# from the same tool sources: the pure parts each folder shares with Linux
# (the value parsers, JSON, the schedule, the characterisation and ramps of
# an output, run's configuration and fades), the GDI route and the Windows
# commands (commands/windows/). Every Windows call sits in
# src/platform/win32/. Included by CMakeLists.txt beside it on Windows.
add_subdirectory(${PROJECT_SOURCE_DIR}/src/platform/win32 ${CMAKE_CURRENT_BINARY_DIR}/platform_win32)

# One static library a folder, as on Linux; ONLY names the files a folder
# shares with the Windows build where most of it is X or D-Bus work,
# EXCEPT the few that hold only POSIX work otherwise.
function(ambrel_add_windows_tool_part name folder)
  cmake_parse_arguments(PART "" "" "ONLY;EXCEPT" ${ARGN})
  if(PART_ONLY)
    set(sources "")
    foreach(file IN LISTS PART_ONLY)
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${file}.cpp)
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS PART_EXCEPT)
      list(FILTER sources EXCLUDE REGEX "/${file}\\.cpp$")
    endforeach()
  endif()
  add_library(${name} STATIC ${sources})
  # A function a piece here never calls on Windows (the reading profile's
  # writer of the colord route) is dropped at the link: -Wl,--gc-sections.
  target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
  # The C99 printf of MinGW-w64 rather than the system's: numbers are written
  # (and rounded) as on Linux, so the two tools' reports match.
  target_compile_definitions(${name} PRIVATE __USE_MINGW_ANSI_STDIO=1)
  target_include_directories(${name} PUBLIC
    ${PROJECT_SOURCE_DIR}/tools/ambrel ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
endfunction()

ambrel_add_windows_tool_part(ambrel_tool_schedule schedule)
ambrel_add_windows_tool_part(ambrel_tool_cli cli EXCEPT console_capture lock_file process_name)
target_compile_options(ambrel_tool_cli PRIVATE -include ${PROJECT_SOURCE_DIR}/src/platform/win32/posix_open_flags.h)
# Its path_open reaches the UTF-16 open of src/platform/win32.
target_link_libraries(ambrel_tool_cli PUBLIC ambrel_tool_schedule ambrel_engine ambrel_win32_tool)
ambrel_add_windows_tool_part(ambrel_tool_screen screen
  EXCEPT colord_state kept_profiles screen_connection output_selection)
# Its profile reads open files as on Linux, with the flags as Windows has them.
target_compile_options(ambrel_tool_screen PRIVATE
  -include ${PROJECT_SOURCE_DIR}/src/platform/win32/posix_open_flags.h)
target_link_libraries(ambrel_tool_screen PUBLIC ambrel_tool_cli
  ambrel ambrel_api ambrel_profile ambrel_icc ambrel_engine ambrel_lcms2)
# The GDI route, and the words of --via that run's options read.
ambrel_add_windows_tool_part(ambrel_tool_route route ONLY gdi_route via_choice)
target_link_libraries(ambrel_tool_route PUBLIC ambrel_tool_screen ambrel_win32_tool)
ambrel_add_windows_tool_part(ambrel_tool_run run ONLY run_config run_config_file run_options fade_plan schedule_report schedule_ramp)
target_link_libraries(ambrel_tool_run PUBLIC ambrel_tool_route ambrel_tool_screen ambrel_tool_cli ambrel_tool_schedule)
ambrel_add_windows_tool_part(ambrel_tool_windows_commands commands/windows EXCEPT windows_main)
target_link_libraries(ambrel_tool_windows_commands PUBLIC ambrel_tool_run ambrel_tool_route ambrel_tool_screen
  ambrel_tool_cli ambrel_tool_schedule ambrel_win32_tool ambrel ambrel_api ambrel_profile ambrel_icc
  ambrel_engine ambrel_lcms2)

# What a Windows user unpacks lands in one plain folder: the two programs
# and the DLL they call.
set(ambrel_dist ${PROJECT_BINARY_DIR}/dist)
foreach(program ambrel_tool ambrel_tool_windowless)
  if(program STREQUAL ambrel_tool)
    add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/commands/windows/windows_main.cpp)
    set_target_properties(${program} PROPERTIES OUTPUT_NAME ambrel)
  else()
    # No console window for the logon start: the GUI subsystem (-mwindows).
    add_executable(${program} WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/commands/windows/windows_main.cpp)
    set_target_properties(${program} PROPERTIES OUTPUT_NAME ambrelw)
    target_link_options(${program} PRIVATE -mwindows)
  endif()
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ambrel_dist})
  target_link_libraries(${program} PRIVATE ambrel_tool_windows_commands)
  target_compile_definitions(${program} PRIVATE AMBREL_VERSION_TEXT="${PROJECT_VERSION}")
  target_link_options(${program} PRIVATE -Wl,--gc-sections)
  target_compile_definitions(${program} PRIVATE __USE_MINGW_ANSI_STDIO=1)
endforeach()
add_custom_command(TARGET ambrel_tool POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:ambrel> ${ambrel_dist}/)
