# The package as a distribution ships it: installed into a home prefix and
# into /usr and /usr/local under DESTDIR, its manual pages, example
# configuration and user unit checked against the installed tool, and the
# uninstall target leaving nothing of it behind.
if(TARGET ambrel_tool)
  find_program(AMBREL_GROFF groff)
  add_test(NAME package.installs_where_a_distribution_puts_it
    COMMAND ${CMAKE_COMMAND}
            -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/installed_files
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DBUILD_TYPE=$<CONFIG>
            -DGROFF=${AMBREL_GROFF}
            -P ${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake)
  # Every install writes the build's one install_manifest.txt.
  set_tests_properties(package.installs_where_a_distribution_puts_it PROPERTIES LABELS cli
    RUN_SERIAL TRUE)
endif()
