#include "editor/WindowRenderingEngine.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

void WindowRenderingEngine::chooseFor (juce::ComponentPeer& window)
{
    const auto engines = window.getAvailableRenderingEngines();

    if (engines.size() < 2)
        return;

    const auto software = engines.indexOf (kSoftwareRenderer);
    jassert (software >= 0);

    if (software >= 0 && window.getCurrentRenderingEngine() != software)
        window.setCurrentRenderingEngine (software);

#if JUCE_WINDOWS
    // The window is switched once, when it is made, so one name stays true for its whole life.
    const auto property = juce::String (kEnginePropertyPrefix) + engines[window.getCurrentRenderingEngine()];
    SetPropW (static_cast<HWND> (window.getNativeHandle()), property.toWideCharPointer(), (HANDLE) 1);
#endif
}
