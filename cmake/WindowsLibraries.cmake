# The Windows side of dravlin::system_libraries and dravlin::fftw, for the MinGW-w64 cross builds:
# zlib from Debian's MinGW package, png, jpeg and FFTW as built by scripts/build-windows from
# Debian's sources into DRAVLIN_WINDOWS_PREFIX. Static archives only, so that a module needs no
# DLL beside it.
set (DRAVLIN_WINDOWS_PREFIX "" CACHE PATH "Prefix holding png, jpeg and FFTW built for this target")
if (NOT IS_DIRECTORY "${DRAVLIN_WINDOWS_PREFIX}/lib")
    message (FATAL_ERROR "DRAVLIN_WINDOWS_PREFIX (${DRAVLIN_WINDOWS_PREFIX}) holds no libraries; "
                         "build through scripts/build-windows, which fills it")
endif ()

find_library (DRAVLIN_WIN_ZLIB NAMES libz.a REQUIRED)
find_library (DRAVLIN_WIN_PNG NAMES libpng16.a libpng.a REQUIRED
              PATHS "${DRAVLIN_WINDOWS_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_library (DRAVLIN_WIN_JPEG NAMES libjpeg.a REQUIRED
              PATHS "${DRAVLIN_WINDOWS_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

target_include_directories (dravlin_system_libraries SYSTEM INTERFACE
    "${DRAVLIN_WINDOWS_PREFIX}/include")
# png needs zlib after it on the link line.
target_link_libraries (dravlin_system_libraries INTERFACE
    "${DRAVLIN_WIN_PNG}" "${DRAVLIN_WIN_JPEG}" "${DRAVLIN_WIN_ZLIB}")

if (DRAVLIN_USE_FFTW)
    find_library (DRAVLIN_WIN_FFTW NAMES libfftw3f.a REQUIRED
                  PATHS "${DRAVLIN_WINDOWS_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    target_link_libraries (dravlin_fftw INTERFACE "${DRAVLIN_WIN_FFTW}")
endif ()

# Debian has no MinGW builds of flac and Ogg Vorbis. The plug-in reads no audio files, so the
# Windows modules go without those codecs (they are JUCE's audio-format readers only).
target_compile_definitions (dravlin_system_libraries INTERFACE
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)

# JUCE 7.0.5's juce_gui_basics does not compile for 32-bit MinGW-w64 as it stands: a wrapper
# compiles it in its place (see the wrapper for why), and it needs -fpermissive for JUCE's COM
# type IDs, which it specialises inside a nested namespace.
if (CMAKE_SIZEOF_VOID_P EQUAL 4)
    set_source_files_properties ("${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp"
                                 PROPERTIES HEADER_FILE_ONLY ON)
    set (gui_basics_wrapper "${CMAKE_CURRENT_LIST_DIR}/mingw/juce_gui_basics_i686.cpp")
    set_source_files_properties ("${gui_basics_wrapper}" PROPERTIES COMPILE_OPTIONS -fpermissive)
    cmake_language (DEFER CALL target_sources dravlin_core PRIVATE "${gui_basics_wrapper}")
endif ()
