# Cross-builds the 32-bit Windows modules on Debian with MinGW-w64 (g++-mingw-w64-i686-posix).
set (DRAVLIN_MINGW_TRIPLET i686-w64-mingw32)
set (CMAKE_SYSTEM_PROCESSOR X86)
# SSE2 for the arithmetic too: on the x87 unit float and double results would differ from the 64-bit
# modules', and JUCE's denormal guard sets only the SSE control register. A 32-bit host may call
# in with the stack aligned to 4 bytes only, so GCC realigns it wherever SSE values need 16.
set (DRAVLIN_MINGW_ARCH_FLAGS "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
include ("${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake")
