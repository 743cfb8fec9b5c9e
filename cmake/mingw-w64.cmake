# Cross-build for 64-bit Windows with Debian's mingw-w64 (POSIX threads), run under wine.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(EPG_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${EPG_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EPG_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${EPG_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${EPG_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One exe that needs nothing but Windows: the C and C++ runtimes and winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and the build's own test runs start the programs through wine (not on PATH in Debian).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
