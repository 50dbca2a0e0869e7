#pragma once

#include "CheckList.h"
#include "LoadedModule.h"

#include <pluginterfaces/fst/aeffectx.h>

#include <string>

/**
    A VST2 module entered as a Windows host enters it: loaded, and its effect made by VSTPluginMain
    with a plain host's callback; the effect is closed (effClose) on destruction. Each step is an
    expectation on the CheckList.

    Written straight against fst's plug-in interface: JUCE's own VST2 hosting misreads fst's
    speaker arrangement (a flexible array there) and corrupts the heap.

    [one thread: the module's message thread is the caller's]
*/
class Vst2Effect
{
public:
    using EntryFunction = AEffect* (*) (audioMasterCallback);

    Vst2Effect (const std::wstring& modulePath, CheckList& checks);
    ~Vst2Effect();

    Vst2Effect (const Vst2Effect&) = delete;
    Vst2Effect& operator= (const Vst2Effect&) = delete;

    /** The effect, or nullptr when the module could not give one. */
    AEffect* get() const noexcept { return effect; }

    const LoadedModule& getModule() const noexcept { return module; }

    /** Calls the effect's dispatcher. */
    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) const;

    /** The host's side: it speaks VST 2.4 and answers nothing else (no time info, no automation). */
    static VstIntPtr hostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float);

private:
    const LoadedModule module;
    AEffect* effect = nullptr;
};
