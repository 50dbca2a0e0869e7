#include "editor/WindowRenderingEngine.h"

void WindowRenderingEngine::chooseFor (juce::ComponentPeer& window)
{
    if (! isRunningUnderWine())
        return;

    const auto software = window.getAvailableRenderingEngines().indexOf ("Software Renderer");
    jassert (software >= 0);

    if (software >= 0 && window.getCurrentRenderingEngine() != software)
        window.setCurrentRenderingEngine (software);
}

bool WindowRenderingEngine::isRunningUnderWine()
{
#if JUCE_WINDOWS
    juce::DynamicLibrary ntdll;
    return ntdll.open ("ntdll.dll") && ntdll.getFunction ("wine_get_version") != nullptr;
#else
    return false;
#endif
}
