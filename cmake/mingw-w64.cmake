# Cross-building for 64-bit Windows with Debian's mingw-w64 (POSIX threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVLIN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVLIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVLIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVLIN_MINGW}-windres)

if(NOT TOVLIN_WIN_PREFIX)
  set(TOVLIN_WIN_PREFIX "$ENV{TOVLIN_WIN_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVLIN_WIN_PREFIX)

# Libraries and headers come from the mingw sysroot and from the dependency
# cache (TOVLIN_WIN_PREFIX); programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVLIN_MINGW} ${TOVLIN_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything is linked in: the executables run without DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine.
find_program(TOVLIN_WINE NAMES wine64 wine)
if(TOVLIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVLIN_WINE})
endif()

# GCC 12 warns of overlapping copies inside inlined std::string code at -O3
# where there are none (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
