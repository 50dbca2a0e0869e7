# Cross-builds the 64-bit Windows modules on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix).
set (DRAVLIN_MINGW_TRIPLET x86_64-w64-mingw32)
set (CMAKE_SYSTEM_PROCESSOR AMD64)
include ("${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake")
