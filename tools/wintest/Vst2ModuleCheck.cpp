#include "Vst2ModuleCheck.h"

#include "ClampTestSignal.h"
#include "LoadedModule.h"

#include <pluginterfaces/fst/aeffectx.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr float kSampleRateHz = 48000.0f;
constexpr int kBlockSize = 512;

using EntryFunction = AEffect* (*) (audioMasterCallback);

VstIntPtr hostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    // A plain host: it speaks VST 2.4 and answers nothing else (no time info, no automation).
    return opcode == audioMasterVersion ? 2400 : 0;
}

VstIntPtr dispatch (AEffect& effect,
                    int opcode,
                    int index = 0,
                    VstIntPtr value = 0,
                    void* ptr = nullptr,
                    float opt = 0.0f)
{
    return effect.dispatcher (&effect, opcode, index, value, ptr, opt);
}

std::string readText (AEffect& effect, int opcode)
{
    char text[256] = {};
    dispatch (effect, opcode, 0, 0, text);
    text[sizeof (text) - 1] = 0;
    return text;
}
} // namespace

Vst2ModuleCheck::Vst2ModuleCheck (CheckList& checksToUse)
    : checks (checksToUse)
{
}

void Vst2ModuleCheck::run (const std::wstring& modulePath)
{
    const LoadedModule module (modulePath, LoadedModule::Use::code);

    if (! checks.expectLoaded (module))
        return;

    const auto pluginMain = module.getFunction<EntryFunction> ("VSTPluginMain");
    const auto oldMain = module.getFunction<EntryFunction> ("main");

    if (! checks.expect (pluginMain != nullptr, "VSTPluginMain is exported"))
        return;

    // The older entry gives an effect of its own; close it again before the real one is made.
    if (checks.expect (oldMain != nullptr, "main is exported"))
    {
        auto* effect = oldMain (hostCallback);

        if (checks.expect (effect != nullptr && effect->magic == kEffectMagic, "main returns an effect"))
            dispatch (*effect, effClose);
    }

    auto* effect = pluginMain (hostCallback);

    if (! checks.expect (effect != nullptr && effect->magic == kEffectMagic,
                         "VSTPluginMain returns an effect"))
        return;

    checks.expectNumber (effect->uniqueID, 0x44377A77, "unique ID (\"D7zw\")");
    checks.expectNumber (effect->version, 0x10000, "version");
    checks.expectNumber (effect->numInputs, 2, "inputs");
    checks.expectNumber (effect->numOutputs, 2, "outputs");
    checks.expectNumber (effect->numPrograms, 1, "programs");
    checks.expectNumber (effect->numParams, 0, "parameters");
    checks.expect ((effect->flags & effFlagsHasEditor) != 0, "it has an editor");
    checks.expect ((effect->flags & effFlagsCanReplacing) != 0, "it processes replacing");
    checks.expect ((effect->flags & effFlagsIsSynth) == 0, "it is not an instrument");

    dispatch (*effect, effOpen);
    checks.expectText (readText (*effect, effGetEffectName), "Quorlix Dravlin", "effect name");
    checks.expectText (readText (*effect, effGetProductString), "Quorlix Dravlin", "product string");
    checks.expectText (readText (*effect, effGetVendorString), "Quorlix", "vendor string");
    checks.expectNumber (dispatch (*effect, effGetVendorVersion), 0x10000, "vendor version");
    checks.expectNumber (dispatch (*effect, effGetPlugCategory), kPlugCategAnalysis, "category (analysis)");

    for (const char* midi :
         { "receiveVstMidiEvent", "receiveVstEvents", "sendVstMidiEvent", "sendVstEvents" })
        checks.expect (dispatch (*effect, effCanDo, 0, 0, const_cast<char*> (midi)) != 1,
                       std::string ("it does not claim \"") + midi + "\"");

    dispatch (*effect, effSetSampleRate, 0, 0, nullptr, kSampleRateHz);
    dispatch (*effect, effSetBlockSize, 0, kBlockSize);
    dispatch (*effect, effMainsChanged, 0, 1);

    const ClampTestSignal signal (kSampleRateHz);
    std::vector<float> in[2], out[2];
    int mismatches = 0;

    for (int start = 0; start < signal.getNumSamples(); start += kBlockSize)
    {
        const auto numSamples = std::min (kBlockSize, signal.getNumSamples() - start);
        float* inputs[2];
        float* outputs[2];

        for (int channel = 0; channel < 2; ++channel)
        {
            in[channel].assign (signal.getInput (channel) + start,
                                signal.getInput (channel) + start + numSamples);
            out[channel].assign ((size_t) numSamples, 12345.0f);
            inputs[channel] = in[channel].data();
            outputs[channel] = out[channel].data();
        }

        effect->processReplacing (effect, inputs, outputs, numSamples);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                if (! signal.matches (channel, start + i, out[channel][(size_t) i]) && mismatches++ < 5)
                    std::printf ("  sample %d, channel %d: in %g, out %g, expected %g\n",
                                 start + i,
                                 channel,
                                 (double) signal.getInput (channel)[start + i],
                                 (double) out[channel][(size_t) i],
                                 (double) signal.getExpected (channel, start + i));
    }

    checks.expectNumber (mismatches,
                         0,
                         "output samples that are not the clamped input ("
                             + std::to_string (signal.getNumSamples())
                             + " per channel, a sine then values out of range)");

    dispatch (*effect, effMainsChanged, 0, 0);
    dispatch (*effect, effClose);
}
