# Little CMS for the library: the system's liblcms2 when it is new enough,
# otherwise Debian's lcms2 source package (scripts/fetch-lcms2.sh) built here
# as a static, position-independent library with hidden symbols. Older
# releases crash or leak on damaged 'meta' and 'mluc' tags.
# Gives the target ambrel_lcms2 and AMBREL_LCMS2_VERSION (and, when built from
# source, AMBREL_LCMS2_CACHE_DIR: where the source package is kept).
set(AMBREL_LCMS2_MIN_VERSION 2.19.1)
option(AMBREL_LCMS2_FROM_SOURCE "Build Debian's lcms2 source even when the system's is new enough" OFF)

if(NOT CMAKE_CROSSCOMPILING AND NOT AMBREL_LCMS2_FROM_SOURCE)
  pkg_check_modules(LCMS2 QUIET IMPORTED_TARGET lcms2>=${AMBREL_LCMS2_MIN_VERSION})
endif()

if(LCMS2_FOUND)
  add_library(ambrel_lcms2 INTERFACE)
  target_link_libraries(ambrel_lcms2 INTERFACE PkgConfig::LCMS2)
  set(AMBREL_LCMS2_VERSION ${LCMS2_VERSION})
  message(STATUS "Little CMS: system liblcms2 ${LCMS2_VERSION}")
  return()
endif()

# The verified source package is kept outside the build folder, so that
# further build folders configure without the network; the script says where.
set(ambrel_lcms2_fetch ${CMAKE_CURRENT_LIST_DIR}/../scripts/fetch-lcms2.sh)
set(ambrel_lcms2_env)
if(DEFINED AMBREL_LCMS2_CACHE)
  set(ambrel_lcms2_env AMBREL_LCMS2_CACHE=${AMBREL_LCMS2_CACHE})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${ambrel_lcms2_env} bash ${ambrel_lcms2_fetch} --print-cache
  OUTPUT_VARIABLE AMBREL_LCMS2_CACHE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)

set(AMBREL_LCMS2_SOURCE_DIR ${CMAKE_BINARY_DIR}/lcms2-source)
if(NOT EXISTS ${AMBREL_LCMS2_SOURCE_DIR}/AMBREL_LCMS2_VERSION)
  message(STATUS "Little CMS: no system liblcms2 >= ${AMBREL_LCMS2_MIN_VERSION}; Debian's source package from ${AMBREL_LCMS2_CACHE_DIR}")
  # The script's reason for a failure is on standard error already, once.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ambrel_lcms2_env}
            bash ${ambrel_lcms2_fetch} ${AMBREL_LCMS2_MIN_VERSION} ${AMBREL_LCMS2_SOURCE_DIR}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Little CMS ${AMBREL_LCMS2_MIN_VERSION} or later is needed; its source could not be obtained (the reason is above)")
  endif()
endif()
file(READ ${AMBREL_LCMS2_SOURCE_DIR}/AMBREL_LCMS2_VERSION AMBREL_LCMS2_VERSION)
string(STRIP "${AMBREL_LCMS2_VERSION}" AMBREL_LCMS2_VERSION)
message(STATUS "Little CMS: ${AMBREL_LCMS2_VERSION} built from Debian's source package")

file(GLOB ambrel_lcms2_sources ${AMBREL_LCMS2_SOURCE_DIR}/src/*.c)
add_library(ambrel_lcms2 STATIC ${ambrel_lcms2_sources})
target_include_directories(ambrel_lcms2 SYSTEM PUBLIC ${AMBREL_LCMS2_SOURCE_DIR}/include)
set_target_properties(ambrel_lcms2 PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  C_VISIBILITY_PRESET hidden)
# Its warnings are not ours to fix.
target_compile_options(ambrel_lcms2 PRIVATE -w)
# Its frees through the global context reach a validation's heap when that
# owns the block (src/icc/lcms_free_hook.h).
set(ambrel_lcms2_free_hook ${CMAKE_CURRENT_LIST_DIR}/../src/icc/lcms_free_hook)
target_sources(ambrel_lcms2 PRIVATE ${ambrel_lcms2_free_hook}.c)
target_compile_options(ambrel_lcms2 PRIVATE -include ${ambrel_lcms2_free_hook}.h)
target_compile_definitions(ambrel_lcms2 PUBLIC AMBREL_LCMS2_FREE_HOOK=1)
if(WIN32)
  # As Little CMS's own meson build does for MinGW: gmtime_r comes from
  # winpthreads' headers only with _POSIX_C_SOURCE.
  target_compile_definitions(ambrel_lcms2 PRIVATE _POSIX_C_SOURCE=199503L HAVE_GMTIME_R=1)
else()
  target_link_libraries(ambrel_lcms2 PUBLIC m Threads::Threads)
endif()
