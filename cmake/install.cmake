# Installs the library a host links, its header, a pkg-config file, a CMake
# package (find_package(Ambrel) gives Ambrel::ambrel) and the ambrel tool with
# its bash completion and systemd user unit.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(AMBREL_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ambrel)

install(TARGETS ambrel EXPORT AmbrelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/ambrel/ambrel.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ambrel)

install(EXPORT AmbrelTargets NAMESPACE Ambrel:: DESTINATION ${AMBREL_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/AmbrelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/AmbrelConfig.cmake
  INSTALL_DESTINATION ${AMBREL_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/AmbrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/AmbrelConfig.cmake ${PROJECT_BINARY_DIR}/AmbrelConfigVersion.cmake
  DESTINATION ${AMBREL_CMAKE_PACKAGE_DIR})

# pkg-config: paths relative to the file itself, so a relocated prefix still works.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(AMBREL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH AMBREL_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" AMBREL_PC_TO_PREFIX "${AMBREL_PC_TO_PREFIX}")
  set(AMBREL_PC_PREFIX "\${pcfiledir}/${AMBREL_PC_TO_PREFIX}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/ambrel.pc.in ${PROJECT_BINARY_DIR}/ambrel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ambrel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET ambrel_tool)
  # The installed tool finds the installed library beside it.
  file(RELATIVE_PATH AMBREL_TOOL_TO_LIB
    ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(ambrel_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${AMBREL_TOOL_TO_LIB}")
  install(TARGETS ambrel_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Where bash-completion looks for a command's completion on demand.
  install(FILES ${PROJECT_SOURCE_DIR}/tools/ambrel/completion/ambrel
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  # ambrel run as a systemd user unit, under the prefix's lib/ (where the
  # user manager looks for units of /usr and /usr/local), naming the tool by
  # the prefix given at install time.
  set(AMBREL_UNIT_TEMPLATE ${PROJECT_SOURCE_DIR}/tools/ambrel/ambrel.service.in)
  install(CODE "
    set(AMBREL_UNIT_TOOL \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ambrel\")
    configure_file(\"${AMBREL_UNIT_TEMPLATE}\" \"${PROJECT_BINARY_DIR}/ambrel.service\" @ONLY)
  ")
  install(FILES ${PROJECT_BINARY_DIR}/ambrel.service DESTINATION lib/systemd/user)
endif()
