#pragma once

#include "CheckList.h"
#include "LoadedModule.h"
#include "Released.h"

#include <string>

namespace Steinberg
{
class IPluginFactory;
}

/**
    A VST3 module entered as a Windows host enters it: loaded, InitDll, GetPluginFactory; and on
    destruction the factory released and ExitDll. Each step is an expectation on the CheckList.

    [one thread: the module's message thread is the caller's]
*/
class Vst3Module
{
public:
    Vst3Module (const std::wstring& modulePath, CheckList& checks);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    /** The module's factory, or nullptr when the module could not give one. */
    Steinberg::IPluginFactory* getFactory() const noexcept { return factory.object; }

private:
    using EntryFunction = bool (*)();

    CheckList& checks;
    const LoadedModule module;
    EntryFunction exitDll = nullptr;
    bool entered = false;
    Released<Steinberg::IPluginFactory> factory;
};
