# Cross-building the Windows program on Debian with mingw-w64 (POSIX threads
# flavour, for C++ threads and mutexes), as `make windows` does:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUAVRIX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUAVRIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUAVRIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUAVRIX_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QUAVRIX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
