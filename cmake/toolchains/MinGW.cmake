# What both MinGW-w64 toolchains share; included by the per-architecture toolchain files, which
# set DRAVLIN_MINGW_TRIPLET first.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_VERSION 10)

# The posix thread model: JUCE uses std::thread and friends, which the win32 model lacks.
set (CMAKE_C_COMPILER "${DRAVLIN_MINGW_TRIPLET}-gcc-posix")
set (CMAKE_CXX_COMPILER "${DRAVLIN_MINGW_TRIPLET}-g++-posix")
set (CMAKE_RC_COMPILER "${DRAVLIN_MINGW_TRIPLET}-windres")
set (CMAKE_AR "/usr/bin/${DRAVLIN_MINGW_TRIPLET}-ar" CACHE FILEPATH "")
set (CMAKE_RANLIB "/usr/bin/${DRAVLIN_MINGW_TRIPLET}-ranlib" CACHE FILEPATH "")

# The modules run on any processor of their architecture: x86-64's baseline (SSE2) for the 64-bit
# ones, SSE2 for the 32-bit ones (the per-architecture file adds its flags first). The only AVX code
# is FFTW's AVX codelets, which FFTW picks at run time after asking the processor. GCC cannot align
# the stack beyond 16 bytes on Windows, yet spills 32-byte AVX values there with aligned moves, which
# fault at random: the assembler turns every aligned vector move into an unaligned one.
set (CMAKE_C_FLAGS_INIT "${DRAVLIN_MINGW_ARCH_FLAGS} -Wa,-muse-unaligned-vector-move")
set (CMAKE_CXX_FLAGS_INIT "${DRAVLIN_MINGW_ARCH_FLAGS} -Wa,-muse-unaligned-vector-move")

# A module must load on a Windows with nothing else installed: libgcc, libstdc++ and
# winpthread go into it rather than beside it as DLLs.
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Libraries come from the MinGW sysroot (cmake/SystemLibraries.cmake names the ones built from
# Debian's sources by their path); programs run on the build machine (juceaide) come from the
# host, and so may packages: Debian's JUCE ships its CMake files only for the host.
list (APPEND CMAKE_FIND_ROOT_PATH "/usr/${DRAVLIN_MINGW_TRIPLET}")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
