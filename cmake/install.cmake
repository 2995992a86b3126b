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
  # ambrel run as a systemd user unit where the user manager looks: lib/ under
  # /usr (the distribution's units), share/ under any other prefix (the manager
  # reads ~/.local/share/systemd/user and /usr/local/share/systemd/user). Both
  # the folder and the tool's path in ExecStart come from the prefix given at
  # install time (cmake --install --prefix), not the configured one.
  set(AMBREL_UNIT_TEMPLATE ${PROJECT_SOURCE_DIR}/tools/ambrel/ambrel.service.in)
  install(CODE "
    string(REGEX REPLACE \"/+$\" \"\" ambrel_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(ambrel_prefix STREQUAL \"/usr\")
      set(ambrel_unit_folder \"\${ambrel_prefix}/lib/systemd/user\")
    else()
      set(ambrel_unit_folder \"\${ambrel_prefix}/share/systemd/user\")
    endif()
    set(AMBREL_UNIT_TOOL \"\${ambrel_prefix}/${CMAKE_INSTALL_BINDIR}/ambrel\")
    configure_file(\"${AMBREL_UNIT_TEMPLATE}\" \"${PROJECT_BINARY_DIR}/ambrel.service\" @ONLY)
    file(INSTALL DESTINATION \"\${ambrel_unit_folder}\" TYPE FILE
         FILES \"${PROJECT_BINARY_DIR}/ambrel.service\")
  ")
  # The manual pages and an example configuration that runs as it stands.
  install(FILES ${PROJECT_SOURCE_DIR}/doc/man/ambrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/man/ambrel.conf.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/ambrel.conf.example
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ambrel)
endif()

# make uninstall: removes the files the last install wrote, as its manifest
# lists them, and nothing else. The manifest leaves DESTDIR out, so the
# install notes it: an uninstall of a staged install then removes the staged
# files, never the system's own at the same paths.
install(CODE "file(WRITE \"${PROJECT_BINARY_DIR}/install_destdir.txt\" \"\$ENV{DESTDIR}\")")
if(NOT TARGET uninstall)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -DDESTDIR_NOTE=${PROJECT_BINARY_DIR}/install_destdir.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
    COMMENT "Removing the files of the last install"
    VERBATIM)
endif()
