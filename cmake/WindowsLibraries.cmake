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
# Windows modules go without those codecs (they are JUCE's audio-format readers only), and without
# JUCE's Windows Media reader too.
target_compile_definitions (dravlin_system_libraries INTERFACE
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0)

# JUCE 8 supports no MinGW-w64 and its Windows code (Direct2D, DirectWrite, DXGI, Direct3D 11,
# DirectComposition, UI Automation) declares more than Debian 12's MinGW-w64 10 headers do: those
# families come from MinGW-w64 14's headers, fetched by scripts/fetch-juce --mingw, ahead of the
# toolchain's own. Everything else (the C run-time's headers above all) stays the toolchain's, to
# match its libraries.
set (DRAVLIN_MINGW_HEADERS "${PROJECT_SOURCE_DIR}/.cache/mingw-w64-14.0.0/include"
     CACHE PATH "MinGW-w64 14's Direct2D, DirectWrite, DXGI and UI Automation headers")
if (NOT EXISTS "${DRAVLIN_MINGW_HEADERS}/d2d1_3.h")
    message (FATAL_ERROR "No MinGW-w64 14 headers in ${DRAVLIN_MINGW_HEADERS}: run "
                         "scripts/fetch-juce --mingw (scripts/build-windows runs it)")
endif ()
target_include_directories (dravlin_system_libraries SYSTEM BEFORE INTERFACE "${DRAVLIN_MINGW_HEADERS}")
# The Direct2D interfaces JUCE draws with (ID2D1DeviceContext3 and 4, ID2D1SpriteBatch) are declared
# from Windows 10 1607 (NTDDI_WIN10_RS1) on; JUCE asks for them at run time and does without. Only
# the two modules that draw get that version: other sources include windows.h before JUCE sets the
# Windows version, where it would not match the toolchain's default.
set_source_files_properties ("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
                             "${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp"
                             PROPERTIES COMPILE_DEFINITIONS NTDDI_VERSION=0x0A000002)

# JUCE names the Windows libraries it needs only to MSVC's linker, by #pragma comment (lib): this
# is that list for MinGW-w64. sapi holds the speech voice's class ID (accessibility announcements).
target_link_libraries (dravlin_system_libraries INTERFACE
    d2d1 dwrite d3d11 dxgi dcomp dwmapi comctl32 vfw32 imm32 dbghelp version winmm wininet shlwapi
    ws2_32 sapi uuid ole32 oleaut32 comdlg32 rpcrt4 advapi32 user32 kernel32)
