# Cross build of the 32-bit Windows DLL with Debian's MinGW-w64 compiler:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# The -posix variant of the compiler, because std::mutex needs its threading model.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(AMBREL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${AMBREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${AMBREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${AMBREL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${AMBREL_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${AMBREL_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${AMBREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# IEEE double in SSE2 registers, as on x86-64: the x87 unit's extended
# precision would change the last bits of gains and ramps.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# libgcc, libstdc++ and winpthreads inside each binary, so that it needs
# nothing but the system's own DLLs.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The Windows build makes ambrel.exe beside the DLL unless told otherwise
# (-DAMBREL_BUILD_TOOLS=OFF): the top-level default keeps it for Linux.
set(AMBREL_BUILD_TOOLS ON CACHE BOOL "Build the ambrel command-line host")
