# JUCE 8.0.6 as Debian 13 ships its source (bundled png, jpeg, flac and Ogg Vorbis removed,
# Debian's patches applied), fetched into the clone by scripts/fetch-juce, with our series for
# every tree applied (cmake/juce-patches). Added as a subdirectory, so it builds its own juceaide
# and plug-in helpers. Debian's juce_core.h fixes
# JUCE_INCLUDE_{ZLIB,PNGLIB,JPEGLIB,FLAC,OGGVORBIS}_CODE at 0: the system's libraries come from
# SystemLibraries.cmake.
# The Windows cross builds compile a copy of that tree with our MinGW-w64 patch series applied on
# top (cmake/windows/juce-patches; scripts/fetch-juce --mingw makes it).
if (WIN32)
    set (juce_tree juce-mingw)
    set (juce_fetch "scripts/fetch-juce --mingw (scripts/build-windows runs it)")
else ()
    set (juce_tree juce)
    set (juce_fetch "scripts/fetch-juce (scripts/build and scripts/test run it)")
endif ()
set (DRAVLIN_JUCE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/.cache/juce-8.0.6/${juce_tree}"
     CACHE PATH "JUCE's source tree (scripts/fetch-juce fetches it)")
if (NOT EXISTS "${DRAVLIN_JUCE_SOURCE_DIR}/CMakeLists.txt")
    message (FATAL_ERROR "No JUCE source tree in ${DRAVLIN_JUCE_SOURCE_DIR}: run ${juce_fetch}")
endif ()
# JUCE builds its juceaide, a program for this machine, while configuring, in a CMake of its own
# that takes its compiler from CC and CXX. CMake sets those to this tree's compiler, so the checking
# tree (clang) and the Windows trees (from the patched copy) each built another juceaide. Every tree
# now builds the same one: the machine's default compiler, from the tree without the Windows
# series (patch 0014 lets the Windows trees name it); the compiler cache then compiles it once for
# all of them.
if (NOT CMAKE_CROSSCOMPILING)
    unset (ENV{CC})
    unset (ENV{CXX})
endif ()
if (WIN32)
    set (JUCE_HOST_TOOLS_SOURCE_DIR "${PROJECT_SOURCE_DIR}/.cache/juce-8.0.6/juce")
    if (NOT EXISTS "${JUCE_HOST_TOOLS_SOURCE_DIR}/extras/Build/juceaide/CMakeLists.txt")
        message (FATAL_ERROR "No JUCE source tree in ${JUCE_HOST_TOOLS_SOURCE_DIR}: run ${juce_fetch}")
    endif ()
endif ()
add_subdirectory ("${DRAVLIN_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE")
