#pragma once

#include "CheckList.h"

#include <string>

namespace Steinberg
{
class IPluginFactory;
}

/**
    Loads a VST3 module as a Windows host does (InitDll, GetPluginFactory, ExitDll), checks what
    its factory reports, then creates the processor, gives it stereo buses and plays a
    ClampTestSignal through it, block by block.

    [one thread: the module's message thread is the caller's]
*/
class Vst3ModuleCheck
{
public:
    explicit Vst3ModuleCheck (CheckList& checks);

    /** Runs every check on the module file at this path (the file inside the .vst3 bundle). */
    void run (const std::wstring& modulePath);

private:
    void checkFactory (Steinberg::IPluginFactory& factory);
    void checkProcessing (Steinberg::IPluginFactory& factory);

    CheckList& checks;
};
