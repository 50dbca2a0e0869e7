/*
 * Loads a module, calls its VSTPluginMain and keeps the effect only if its magic number is right.
 * When any step fails, effect stays null, so callers must test get() before they use dispatch().
 */
#include "Vst2Effect.h"

Vst2Effect::Vst2Effect (const std::wstring& modulePath, CheckList& checks)
    : module (modulePath, LoadedModule::Use::code)
{
    if (! checks.expectLoaded (module))
        return;

    const auto pluginMain = module.getFunction<EntryFunction> ("VSTPluginMain");

    if (! checks.expect (pluginMain != nullptr, "VSTPluginMain is exported"))
        return;

    effect = pluginMain (hostCallback);

    if (! checks.expect (effect != nullptr && effect->magic == kEffectMagic, "VSTPluginMain returns an effect"))
        effect = nullptr;
}

Vst2Effect::~Vst2Effect()
{
    // The module member is destroyed only after this body, so it still exists during effClose.
    if (effect != nullptr)
        dispatch (effClose);
}

VstIntPtr Vst2Effect::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt) const
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

VstIntPtr Vst2Effect::hostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}
