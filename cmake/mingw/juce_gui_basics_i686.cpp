// JUCE's juce_gui_basics.cpp for 32-bit MinGW-w64, compiled in its place (see
// cmake/WindowsLibraries.cmake). JUCE 7.0.5 replaces __uuidof there with a template of its own
// that takes a type and knows only JUCE's COM classes, and Windows' IID_PPV_ARGS hands it an
// expression: JUCE's accessibility code fails to compile, and would ask for an empty interface
// ID if it did. The same headers come first, IID_PPV_ARGS takes the interface ID that MinGW's
// headers declare for the type (a type without one fails to compile), and JUCE's file follows
// unchanged (its module header is not read twice: JUCE's headers are #pragma once).

#define NS_FORMAT_FUNCTION(F, A)
#define JUCE_CORE_INCLUDE_OBJC_HELPERS 1
#define JUCE_CORE_INCLUDE_COM_SMART_PTR 1
#define JUCE_CORE_INCLUDE_JNI_HELPERS 1
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_EVENTS_INCLUDE_WIN32_MESSAGE_WINDOW 1
#define JUCE_GRAPHICS_INCLUDE_COREGRAPHICS_HELPERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_SCOPED_THREAD_DPI_AWARENESS_SETTER 1

#include <juce_gui_basics/juce_gui_basics.h>

#include <type_traits>

#undef IID_PPV_ARGS
#define IID_PPV_ARGS(pointerToPointer)                                                              \
    __mingw_uuidof<std::remove_pointer_t<std::remove_pointer_t<decltype (pointerToPointer)>>>(),  \
        IID_PPV_ARGS_Helper (pointerToPointer)

#undef NS_FORMAT_FUNCTION
#undef JUCE_GUI_BASICS_H_INCLUDED
#include <juce_gui_basics/juce_gui_basics.cpp>
