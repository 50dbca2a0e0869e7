# Cross-builds the 32-bit Windows modules on Debian with MinGW-w64 (g++-mingw-w64-i686-posix).
set (DRAVLIN_MINGW_TRIPLET i686-w64-mingw32)
set (CMAKE_SYSTEM_PROCESSOR X86)
include ("${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake")
