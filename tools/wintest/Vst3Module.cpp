/*
 * Enters a VST3 module in the constructor and leaves it in the destructor. A constructor that
 * stops early leaves the factory null, which callers find out through getFactory.
 */
#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

using namespace Steinberg;

Vst3Module::Vst3Module (const std::wstring& modulePath, CheckList& checksToUse)
    : checks (checksToUse)
    , module (modulePath, LoadedModule::Use::code)
{
    if (! checks.expectLoaded (module))
        return;

    using FactoryFunction = IPluginFactory*(PLUGIN_API*) ();
    const auto initDll = module.getFunction<EntryFunction> ("InitDll");
    const auto getFactory = module.getFunction<FactoryFunction> ("GetPluginFactory");
    // Looked up before the early return below, so that a missing ExitDll is reported even when
    // GetPluginFactory is missing too.
    exitDll = module.getFunction<EntryFunction> ("ExitDll");

    checks.expect (initDll != nullptr, "InitDll is exported");
    checks.expect (exitDll != nullptr, "ExitDll is exported");

    if (! checks.expect (getFactory != nullptr, "GetPluginFactory is exported"))
        return;

    if (initDll != nullptr)
        checks.expect (initDll(), "InitDll succeeds");

    // Reached only when the module loaded and GetPluginFactory was found; otherwise the destructor
    // doesn't call ExitDll.
    entered = true;
    factory.reset (getFactory());
    checks.expect (factory.object != nullptr, "GetPluginFactory returns a factory");
}

Vst3Module::~Vst3Module()
{
    // The factory goes before the module is left, as a host releases it.
    factory.reset();

    if (entered && exitDll != nullptr)
        checks.expect (exitDll(), "ExitDll succeeds");
}
