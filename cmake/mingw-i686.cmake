# Cross build for 32-bit Windows with Debian's mingw-w64 (i686, win32 threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No DLL beyond Windows' own: the compiler's runtime is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GCC 12 reports a false -Wrestrict inside std::string's operator+ at -O2 and above
# (GCC bug 105329); the Linux compilers are not affected.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
# Tests of the cross build run under Wine, quietly, in a prefix of the build's own on the
# Japanese locale, code page 932 (made by the wine_prefix target before the first test
# program runs; wine_run.sh starts every program in the prefix's locale).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine_run.sh
    ${CMAKE_BINARY_DIR}/wineprefix)
