# Cross-building the Windows programs with mingw-w64 (Debian g++-mingw-w64-x86-64).
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model, so std::thread works in the tests; everything is linked
# statically, so an .exe needs nothing beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DV_MINGW_PREFIX x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${DV_MINGW_PREFIX}-gcc-posix ${DV_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${DV_MINGW_PREFIX}-g++-posix ${DV_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${DV_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${DV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine when it is there.
find_program(DV_WINE NAMES wine wine64)
if(DV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DV_WINE})
endif()
