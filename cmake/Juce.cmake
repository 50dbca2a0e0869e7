# Where JUCE comes from.
if (WIN32)
    # The Windows cross builds stay, for now, on Debian 12's installed JUCE 7.0.5
    # (juce-modules-source), found through the package folder scripts/build-windows makes.
    include ("${CMAKE_CURRENT_LIST_DIR}/windows/Juce7.cmake")
    return ()
endif ()

# JUCE 8.0.6 as Debian 13 ships its source (bundled png, jpeg, flac and Ogg Vorbis removed,
# Debian's patches applied), fetched into the clone by scripts/fetch-juce. Added as a
# subdirectory, so it builds its own juceaide and plug-in helpers. Debian's juce_core.h fixes
# JUCE_INCLUDE_{ZLIB,PNGLIB,JPEGLIB,FLAC,OGGVORBIS}_CODE at 0: the system's libraries come from
# SystemLibraries.cmake.
set (DRAVLIN_JUCE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/.cache/juce-8.0.6/juce"
     CACHE PATH "JUCE's source tree (scripts/fetch-juce fetches it)")
if (NOT EXISTS "${DRAVLIN_JUCE_SOURCE_DIR}/CMakeLists.txt")
    message (FATAL_ERROR "No JUCE source tree in ${DRAVLIN_JUCE_SOURCE_DIR}: run scripts/fetch-juce "
                         "(scripts/build and scripts/test do)")
endif ()
add_subdirectory ("${DRAVLIN_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE")
