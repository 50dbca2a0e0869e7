#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Chooses which of JUCE's rendering engines draws the plug-in's window. On Windows JUCE draws
    with Direct2D and presents through a DirectComposition swap chain. Wine (8.0, as Debian 12
    ships it) makes no such swap chain: IDXGIFactory2::CreateSwapChainForComposition is a stub that
    fails, and a Direct2D window stays blank. Under Wine, and only there, the window draws with
    JUCE's software renderer; on Windows itself it keeps Direct2D, and other systems have one
    engine only.

    Threads: [message thread] everything.
*/
class WindowRenderingEngine
{
public:
    /** Switches the window to the engine this system can draw with; leaves it as it is otherwise. */
    static void chooseFor (juce::ComponentPeer& window);

    /** Whether this program runs under Wine rather than on Windows: Wine's ntdll says so. */
    static bool isRunningUnderWine();
};
