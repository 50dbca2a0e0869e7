#pragma once

#include "CheckList.h"

#include <string>

/**
    Loads a VST2 module as a Windows host does (VSTPluginMain, or main for older hosts), checks
    what the effect reports, then plays a ClampTestSignal through processReplacing.

    [one thread: the module's message thread is the caller's]
*/
class Vst2ModuleCheck
{
public:
    explicit Vst2ModuleCheck (CheckList& checks);

    /** Runs every check on the module at this path. */
    void run (const std::wstring& modulePath);

private:
    CheckList& checks;
};
