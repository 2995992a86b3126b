# Installs the build into a temporary prefix, then builds and runs
# examples/host.c against it with find_package(Ambrel) and with pkg-config.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_host_output text how)
  foreach(expected "source 2, last load 0" "apiVersion 769" "outputRamp entry 255: 65280 64256 60928")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${how}: host printed\n${text}\nwithout '${expected}'")
    endif()
  endforeach()
endfunction()

set(config_option "")
if(BUILD_TYPE)
  set(config_option --config ${BUILD_TYPE})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_option})
foreach(item include/ambrel/ambrel.h lib/libambrel.so lib/pkgconfig/ambrel.pc
             lib/cmake/Ambrel/AmbrelConfig.cmake)
  if(NOT EXISTS ${prefix}/${item})
    message(FATAL_ERROR "not installed: ${item}")
  endif()
endforeach()

# find_package(Ambrel) from a project of its own.
set(consumer ${WORK_DIR}/consumer)
file(MAKE_DIRECTORY ${consumer})
file(WRITE ${consumer}/CMakeLists.txt
"cmake_minimum_required(VERSION 3.25)
project(AmbrelHost C)
find_package(Ambrel 0.1 REQUIRED)
add_executable(host \"${SOURCE_DIR}/examples/host.c\")
target_link_libraries(host PRIVATE Ambrel::ambrel)
")
run(${CMAKE_COMMAND} -S ${consumer} -B ${consumer}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${EXTRA_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${consumer}/build)
run(${consumer}/build/host)
expect_host_output("${last_output}" "find_package")

# pkg-config, with the compiler alone.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs ambrel)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
run(${C_COMPILER} -std=c11 -Wall -Wextra -Werror ${extra} ${SOURCE_DIR}/examples/host.c ${flags}
    -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/host_pkgconfig)
run(${WORK_DIR}/host_pkgconfig)
expect_host_output("${last_output}" "pkg-config")

# The installed tool finds the installed library by itself.
if(WITH_TOOL)
  if(NOT EXISTS ${prefix}/share/bash-completion/completions/ambrel)
    message(FATAL_ERROR "not installed: the bash completion of ambrel")
  endif()
  # The user unit runs the installed tool; under a prefix other than /usr the
  # user manager reads share/systemd/user (tests/package/ checks /usr too).
  set(unit ${prefix}/share/systemd/user/ambrel.service)
  if(NOT EXISTS ${unit})
    message(FATAL_ERROR "not installed: the systemd user unit ambrel.service")
  endif()
  file(READ ${unit} unit_text)
  foreach(line "ExecStart=${prefix}/bin/ambrel run" "WantedBy=graphical-session.target")
    string(FIND "${unit_text}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "ambrel.service lacks '${line}':\n${unit_text}")
    endif()
  endforeach()
  run(${prefix}/bin/ambrel show --json)
  string(FIND "${last_output}" "\"source\":2" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "installed ambrel show printed\n${last_output}")
  endif()
endif()
