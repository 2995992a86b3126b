# Obtaining Little CMS: the Debian archive from the machine's apt sources, a
# second build folder with the network cut, and the one message when no index
# can be had. No test needs the network: the first build's fetch filled the
# cache they copy.
set(AMBREL_LCMS2_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME lcms2.archive_from_apt_sources
  COMMAND bash ${AMBREL_LCMS2_TEST_DIR}/archive_from_apt_sources_test.sh ${PROJECT_SOURCE_DIR})
add_test(NAME lcms2.offline_build_folder
  COMMAND bash ${AMBREL_LCMS2_TEST_DIR}/offline_build_folder_test.sh ${PROJECT_SOURCE_DIR}
          "${AMBREL_LCMS2_CACHE_DIR}" ${CMAKE_CURRENT_BINARY_DIR}/lcms2_offline)
set_tests_properties(lcms2.archive_from_apt_sources lcms2.offline_build_folder PROPERTIES
  LABELS lcms2 SKIP_RETURN_CODE 77 TIMEOUT 300)
