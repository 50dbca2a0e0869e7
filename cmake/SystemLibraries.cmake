# Debian's JUCE leaves out its bundled copies of zlib, png, jpeg, flac and Ogg Vorbis, so the
# modules that use them link the system's libraries instead. One interface target gathers them.
add_library (dravlin_system_libraries INTERFACE)
add_library (dravlin::system_libraries ALIAS dravlin_system_libraries)
# FFTW, single precision, when the spectrum runs on it (DRAVLIN_USE_FFTW).
add_library (dravlin_fftw INTERFACE)
add_library (dravlin::fftw ALIAS dravlin_fftw)

if (WIN32)
    include ("${CMAKE_CURRENT_LIST_DIR}/WindowsLibraries.cmake")
    return ()
endif ()

find_package (PkgConfig REQUIRED)
pkg_check_modules (DRAVLIN_SYSLIBS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg freetype2)

target_link_libraries (dravlin_system_libraries INTERFACE PkgConfig::DRAVLIN_SYSLIBS)

if (DRAVLIN_USE_FFTW)
    pkg_check_modules (DRAVLIN_FFTW REQUIRED IMPORTED_TARGET fftw3f)
    target_link_libraries (dravlin_fftw INTERFACE PkgConfig::DRAVLIN_FFTW)
endif ()
