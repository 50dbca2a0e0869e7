#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Chooses which of JUCE's rendering engines draws the plug-in's window. On Windows JUCE 8 draws
    with Direct2D and presents through a DirectComposition swap chain, a path that no machine we
    test on can run: Wine (8.0, as Debian 12 ships it) makes no such swap chain
    (IDXGIFactory2::CreateSwapChainForComposition is a stub that fails) and a Direct2D window stays
    blank there. So on Windows, and under Wine alike, the window draws with JUCE's software
    renderer, the one every check of ours runs; other systems have that engine only.

    The window carries the engine's name, as JUCE gives it, in a window property whose name starts
    with kEnginePropertyPrefix, so that a host or a test can tell how the editor draws.

    Threads: [message thread] everything.
*/
class WindowRenderingEngine
{
public:
    /** The software renderer's name in JUCE's list of engines. */
    static constexpr const char* kSoftwareRenderer = "Software Renderer";

    /** The start of the window property's name; the engine's name follows. */
    static constexpr const char* kEnginePropertyPrefix = "Quorlix Dravlin rendering engine: ";

    /** Switches the window to the software renderer where it has a choice, and names its engine. */
    static void chooseFor (juce::ComponentPeer& window);
};
