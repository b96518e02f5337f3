# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64-posix:
# the POSIX thread model, which std::thread and GoogleTest's threads need). The programs are run
# through wine64 (package wine64): CTest and build steps that run a target use it by themselves.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WELKOR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WELKOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WELKOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${WELKOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WELKOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime linked in, so that the .exe files run without mingw's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian installs the 64-bit loader as /usr/lib/wine/wine64, outside PATH; other systems put
# wine64 on PATH.
find_program(WELKOR_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT WELKOR_WINE64)
  find_program(WELKOR_WINE64 NAMES wine64 wine)
endif()
if(WELKOR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WELKOR_WINE64})
endif()
